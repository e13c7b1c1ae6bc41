// The analytics lines written without the JSON library must read exactly as the library writes them: a line that
// changed with the writer would split one event into two in an operator's counts.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/services/JsonText.h"

namespace gd::json_text {

std::string LibraryText(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonText, StringsReadAsTheLibraryWritesThem) {
  const std::string cases[] = {"",
                               "pickup",
                               "say \"hi\"",
                               "back\\slash",
                               "tab\there, new\nline, cr\r, bs\b, ff\f",
                               std::string("nul\0and \x01 \x1f", 11),
                               "de-DE \xc3\xa4\xc3\xb6",  // UTF-8 kept as it is
                               "cut \xc3",                // a torn sequence is mended
                               "\xff\xfe bad"};
  for (const std::string& text : cases) {
    std::string out = "x";
    json_text::AppendString(out, text);
    EXPECT_EQ(out, "x" + LibraryText(text)) << text;
  }
}

TEST(JsonText, NumbersReadAsTheLibraryWritesThem) {
  for (double value : {0.0, -0.0, 1.0, 12.48, 0.1, -3.5, 350.0, 1e-7, 123456789012.0, 1e21, 0.017,
                       std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    std::string out;
    json_text::AppendDouble(out, value);
    EXPECT_EQ(out, nlohmann::json(value).dump()) << value;
  }
  for (long long value : {0LL, 7LL, -25LL, 2147483647LL, -9223372036854775807LL - 1}) {
    std::string out;
    json_text::AppendInt(out, value);
    EXPECT_EQ(out, nlohmann::json(value).dump());
  }
}

}  // namespace gd::json_text
