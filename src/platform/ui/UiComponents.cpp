/*
 * Ties the UI component names used in content to their C++ types and says how their fields are
 * filled. RegisterUiComponents gives the registry a name and, except for EventSystem, a function
 * that copies keys from a FieldReader into the component. Where a number is checked here, a bad
 * one is reported through the reader and replaced, and reading goes on with the next field.
 */
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WorldText.h"

namespace gd {
namespace {

// The one list of alignment names, shared by Text and WorldText; a value added to TextAlignment
// needs a row here before content can name it.
void ReadAlignment(FieldReader& f, TextAlignment& a) {
  f.ReadEnum("alignment", a,
             {{"UpperLeft", TextAlignment::UpperLeft},
              {"UpperCenter", TextAlignment::UpperCenter},
              {"UpperRight", TextAlignment::UpperRight},
              {"MiddleLeft", TextAlignment::MiddleLeft},
              {"MiddleCenter", TextAlignment::MiddleCenter},
              {"MiddleRight", TextAlignment::MiddleRight},
              {"LowerLeft", TextAlignment::LowerLeft},
              {"LowerCenter", TextAlignment::LowerCenter},
              {"LowerRight", TextAlignment::LowerRight}});
}

// The range check runs only when Read succeeds. 1.5 is reported and becomes 1, -0.2 becomes 0, and
// both ends, 0 and 1, pass.
void ReadUnit(FieldReader& f, std::string_view key, float& value) {
  if (f.Read(key, value) && (value < 0 || value > 1)) {
    f.Error(key, "must be from 0 to 1");
    value = mathf::Clamp01(value);
  }
}

// The size is in canvas pixels for Text and world units for WorldText, so the only rule is to be
// above 0; 0 or -12 is reported and becomes 1.
void ReadFontSize(FieldReader& f, float& size) {
  if (f.Read("fontSize", size) && size <= 0) {
    f.Error("fontSize", "must be above 0");
    size = 1;
  }
}

// Selectable is abstract and not registered itself; Button and Toggle call this for the fields
// they inherit.
void ReadSelectable(Selectable& s, FieldReader& f) {
  f.Read("interactable", s.interactable);
  f.ReadRef("targetGraphic", s.targetGraphic);
}

}  // namespace

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas", [](Canvas& c, FieldReader& f) {
    f.ReadEnum("scaleMode", c.scaleMode,
               {{"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize},
                {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize}});
    // One bad side replaces both: 0 by 1920 is reported and becomes 1080 by 1920.
    if (f.Read("referenceResolution", c.referenceResolution) &&
        (c.referenceResolution.x <= 0 || c.referenceResolution.y <= 0)) {
      f.Error("referenceResolution", "both sides must be above 0");
      c.referenceResolution = {1080, 1920};
    }
    ReadUnit(f, "matchWidthOrHeight", c.matchWidthOrHeight);
    f.Read("sortOrder", c.sortOrder);
  });
  registry.Register<RectTransform>("RectTransform", [](RectTransform& r, FieldReader& f) {
    f.Read("anchorMin", r.anchorMin);
    f.Read("anchorMax", r.anchorMax);
    f.Read("pivot", r.pivot);
    f.Read("anchoredPosition", r.anchoredPosition);
    f.Read("sizeDelta", r.sizeDelta);
  });
  registry.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, FieldReader& f) {
    ReadUnit(f, "alpha", g.alpha);
    f.Read("interactable", g.interactable);
    f.Read("blocksRaycasts", g.blocksRaycasts);
  });
  registry.Register<Text>("Text", [](Text& t, FieldReader& f) {
    f.Read("text", t.text);
    f.Read("color", t.color);
    ReadFontSize(f, t.fontSize);
    ReadAlignment(f, t.alignment);
    f.Read("bold", t.bold);
    f.Read("raycastTarget", t.raycastTarget);
  });
  registry.Register<WorldText>("WorldText", [](WorldText& t, FieldReader& f) {
    f.Read("text", t.text);
    f.Read("color", t.color);
    ReadFontSize(f, t.fontSize);
    ReadAlignment(f, t.alignment);
    f.Read("bold", t.bold);
    f.Read("plate", t.plate);
    f.Read("keepOnScreen", t.keepOnScreen);
    f.Read("hideWhenCut", t.hideWhenCut);
    // A negated range, so that NaN, which fails both comparisons, is refused too. 1 is already out
    // of range.
    if (f.Read("minShortSideShare", t.minShortSideShare) &&
        !(t.minShortSideShare >= 0 && t.minShortSideShare < 1)) {
      f.Error("minShortSideShare", "expected a share of the screen's short side from 0 to below 1");
      t.minShortSideShare = 0;
    }
  });
  registry.Register<Image>("Image", [](Image& i, FieldReader& f) {
    f.Read("sprite", i.sprite);
    f.Read("color", i.color);
    // "type" names the component in content, so the image kind has its own key.
    f.ReadEnum("imageType", i.type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
    f.ReadEnum("fillMethod", i.fillMethod,
               {{"Horizontal", FillMethod::Horizontal},
                {"Vertical", FillMethod::Vertical},
                {"Radial360", FillMethod::Radial360}});
    ReadUnit(f, "fillAmount", i.fillAmount);
    f.Read("raycastTarget", i.raycastTarget);
  });
  registry.Register<Button>("Button", [](Button& b, FieldReader& f) { ReadSelectable(b, f); });
  registry.Register<Toggle>("Toggle", [](Toggle& t, FieldReader& f) {
    ReadSelectable(t, f);
    f.ReadRef("graphic", t.graphic);
    bool on = t.isOn();
    // Set without notifying, so reading content runs no onValueChanged listeners. A null graphic
    // is skipped here, and Toggle's Awake shows the state again.
    if (f.Read("isOn", on)) t.SetIsOnWithoutNotify(on);
  });
  registry.Register<ScrollRect>("ScrollRect", [](ScrollRect& s, FieldReader& f) {
    f.ReadRef("content", s.content);
    f.ReadRef("viewport", s.viewport);
    // The stored position is private, so a local seeded with it is read and handed to the setter,
    // after content and viewport have been read.
    float position = s.verticalNormalizedPosition();
    ReadUnit(f, "verticalNormalizedPosition", position);
    s.SetVerticalNormalizedPosition(position);
  });
  registry.Register<EventSystem>("EventSystem");
}

}  // namespace gd
