/*
 * Checks that UI components take their fields from prefab JSON and that bad values are refused
 * with a usable message. Prefab::Parse turns a document into a prefab, or into null with messages
 * in ContentErrors. A good prefab is then instantiated and its components are read back through
 * Transform::Find, while a bad one is judged by its first message alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/scene/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace gd {
namespace {

// References between objects are written as paths from the prefab's root: "Board/Rows" stands on
// Board itself and still starts with Board. Fields left out, such as Play's pivot or everything in
// Bar's RectTransform, keep their defaults.
const char* kMenu = R"({
  "name": "Menu",
  "components": [{"type": "Canvas", "sortOrder": 3, "matchWidthOrHeight": 1}],
  "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 300],
       "sizeDelta": [400, 150]},
      {"type": "Image", "sprite": "ButtonGreen", "color": "#ff8000"},
      {"type": "Button", "interactable": false, "targetGraphic": "Play"}
    ], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "PLAY", "fontSize": 64, "alignment": "MiddleLeft", "bold": true}
      ]}
    ]},
    {"name": "Bar", "components": [
      {"type": "RectTransform"},
      {"type": "Image", "imageType": "Filled", "fillMethod": "Vertical", "fillAmount": 0.25}
    ]},
    {"name": "Sound", "components": [{"type": "RectTransform"}, {"type": "Toggle", "isOn": false}]},
    {"name": "Board", "components": [{"type": "RectTransform"}, {"type": "ScrollRect", "content": "Board/Rows",
      "verticalNormalizedPosition": 0.5}],
     "children": [{"name": "Rows", "components": [{"type": "RectTransform"}]}]},
    {"name": "Stick", "components": [{"type": "Joystick", "handleRange": 90, "backgroundVisible": false}]}
  ]
})";

TEST(UiContent, ComponentsReadTheirFields) {
  Engine e;
  nlohmann::json doc = nlohmann::json::parse(kMenu);
  ContentErrors errors;
  auto prefab = Prefab::Parse(doc, "UI/Menu.json", errors);
  // The first message is printed only if there is one, since front() of an empty list is
  // undefined.
  ASSERT_TRUE(prefab) << (errors.empty() ? "" : errors.messages.front());
  GameObject* menu = Instantiate(prefab);
  ASSERT_TRUE(menu);

  auto* canvas = menu->GetComponent<Canvas>();
  EXPECT_EQ(canvas->sortOrder, 3);
  EXPECT_EQ(canvas->matchWidthOrHeight, 1.0f);
  Transform& t = menu->transform();
  auto* play = t.Find("Play")->gameObject();
  // The anchor is the middle of the canvas's bottom edge, (540, 0), and the pivot defaults to the
  // centre. So x = 540 - 400 / 2 = 340 and y = 300 - 150 / 2 = 225, at the default screen, where
  // the canvas scale is 1.
  EXPECT_EQ(play->GetComponent<RectTransform>()->rect(), (Rect{340, 225, 400, 150}));
  auto* image = play->GetComponent<Image>();
  EXPECT_EQ(image->sprite, "ButtonGreen");
  // The green byte of #ff8000 is hex 80, or 128 of 255.
  EXPECT_NEAR(image->color.g, 128.0f / 255.0f, 1e-3f);
  auto* button = play->GetComponent<Button>();
  EXPECT_FALSE(button->interactable);
  // The path has become a pointer to the Image on the instantiated object itself, not to a copy or
  // a template.
  EXPECT_EQ(button->targetGraphic, image);
  auto* text = t.Find("Play/Label")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(text->text, "PLAY");
  EXPECT_EQ(text->fontSize, 64.0f);
  EXPECT_EQ(text->alignment, TextAlignment::MiddleLeft);
  EXPECT_TRUE(text->bold);
  auto* bar = t.Find("Bar")->gameObject()->GetComponent<Image>();
  EXPECT_EQ(bar->type, ImageType::Filled);
  EXPECT_EQ(bar->fillMethod, FillMethod::Vertical);
  EXPECT_EQ(bar->fillAmount, 0.25f);
  EXPECT_FALSE(t.Find("Sound")->gameObject()->GetComponent<Toggle>()->isOn());
  auto* scroll = t.Find("Board")->gameObject()->GetComponent<ScrollRect>();
  // Rows is a child of Board, so it has to exist before this reference can be filled in, although
  // Board's component names it first.
  EXPECT_EQ(scroll->content, t.Find("Board/Rows")->gameObject()->GetComponent<RectTransform>());
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
  auto* stick = t.Find("Stick")->gameObject()->GetComponent<Joystick>();
  EXPECT_EQ(stick->handleRange, 90.0f);
  EXPECT_FALSE(stick->backgroundVisible);
}

TEST(UiContent, BadFieldsNameTheFileAndField) {
  struct Case {
    const char* component;
    const char* error;
  };
  // The second string is a fragment of the message, not the whole: "expected one of UpperLeft" is
  // only the start of a list, and "pivot" just names the field. The zeros show that "above 0"
  // excludes 0 itself. A path that leads to no object already fails in Parse, before anything is
  // instantiated.
  const Case cases[] = {
      {R"({"type": "Image", "fillAmount": 1.5})", "fillAmount: must be from 0 to 1"},
      {R"({"type": "Text", "alignment": "Centre"})", "alignment: expected one of UpperLeft"},
      {R"({"type": "Text", "fontSize": 0})", "fontSize: must be above 0"},
      {R"({"type": "Canvas", "referenceResolution": [0, 1920]})", "referenceResolution: both sides must be above 0"},
      {R"({"type": "RectTransform", "pivot": "middle"})", "pivot"},
      {R"({"type": "Joystick", "handleRange": -5})", "handleRange: must be above 0"},
      {R"({"type": "Button", "targetGraphic": "Nowhere"})", "targetGraphic"},
  };
  for (const Case& c : cases) {
    Engine e;
    // A prefab of one object with the case's component alone, so the first error can come from
    // nothing else. json::array keeps that single component a list.
    nlohmann::json doc = {{"name", "Root"},
                          {"components", nlohmann::json::array({nlohmann::json::parse(c.component)})}};
    ContentErrors errors;
    auto prefab = Prefab::Parse(doc, "UI/Bad.json", errors);
    EXPECT_FALSE(prefab) << c.component;
    // Stops the test here if there is no message, because front() below needs one.
    ASSERT_FALSE(errors.empty()) << c.component;
    const std::string& m = errors.messages.front();
    // rfind with position 0 can match only at the very start, so this tests that the message
    // begins with the file's name.
    EXPECT_EQ(m.rfind("UI/Bad.json: ", 0), 0u) << m;
    EXPECT_NE(m.find(c.error), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace gd
