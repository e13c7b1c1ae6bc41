/*
 * Runs a gate that sells one car part to the runner who touches it. Init stores the part, brand,
 * price and value, then refreshes the models and labels; OnTriggerEnter compares the price with
 * the balance and either buys or refuses. Buy books the money and power before it starts the
 * part's flight and sinks the gate. The collider's trigger flag doubles as the unsold mark, so
 * Init must run again before a sold gate can sell anew. Reuse and Init both stop running
 * animations first, because those tweens write to the transforms being reset.
 */
#include "game/services/AnalyticEventManager.h"
#include "game/runner/Gate.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/PoolReturns.h"
#include "game/runner/GateObject.h"
#include "game/services/AudioManager.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelCarBonuses.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Current.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/WorldText.h"

namespace game {

// [SECTION] labels

namespace {

// Toward zero, as the money and the power are whole numbers; values no int holds saturate, and NaN gives 0.
int TruncateToInt(float value) {
  // NaN is caught first, as it fails both range checks below and casting it to int is undefined.
  // Otherwise 249.9 gives 249 and -3.7 gives -3.
  if (std::isnan(value)) return 0;
  double t = std::trunc(static_cast<double>(value));
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

// The shortest decimal text that reads back as the same float, never in exponent form.
std::string Decimal(float value) {
  // Negative zero compares equal to 0, so the assignment drops its sign.
  if (value == 0) value = 0;  // no "-0"
  // Room enough for any finite float: the largest has 39 digits in fixed form. So 250 becomes
  // "250" and 0.1 becomes "0.1".
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

void Show(gd::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

std::string Gate::ParseBrand(game::PieceBrand brand) {
  std::string name = ToString(brand);
  for (char& c : name)
    if (c == '_') c = ' ';
  return name;
}

std::string Gate::PriceLabel(float price) { return "$" + Decimal(price); }

// A negative number brings its own sign: 5 gives "+5%", -2.5 gives "-2.5%" and 0 gives "+0%".
std::string Gate::ValueLabel(float value) { return std::string(value >= 0 ? "+" : "") + Decimal(value) + "%"; }

// [SECTION] content

void Gate::Read(Gate& gate, gd::FieldReader& fields) {
  fields.Read("showDescription", gate.showDescription);
  fields.ReadRef("blueTag", gate.blueTag);
  fields.ReadRef("redTag", gate.redTag);
  fields.ReadRef("blueGate", gate.blueGate);
  fields.ReadRef("redGate", gate.redGate);
  fields.ReadRef("gateElementsHolder", gate.gateElementsHolder);
  // The first entry of each quality list matters: Init takes its parent as the holder that flies
  // off on a purchase.
  fields.ReadRefs("highQualityGateObjects", gate.highQualityGateObjects);
  fields.ReadRefs("lowQualityGateObjects", gate.lowQualityGateObjects);
  fields.ReadRef("priceText", gate.priceText);
  fields.ReadRef("valueText", gate.valueText);
  fields.ReadRef("descriptionText", gate.descriptionText);
  fields.ReadRef("brandText", gate.brandText);
  fields.ReadRef("brandLogo", gate.brandLogo);
}

// [SECTION] engine calls

void Gate::Awake() {
  _boxCollider = GetComponent<gd::BoxCollider>();
  if (!_boxCollider)
    gd::Log::Error("Gate \"" + gameObject()->name() + "\" has no BoxCollider; give the gate template a trigger box");
  // The rest pose of the part holder, used by PutAtRest, so Awake has to run before Init.
  originalPos = {0, -1.4f, 0};
  originalScale = {1, 1, 1};
  originalRotation = {0, 0, 0};
}

void Gate::OnEnable() {
  // Registered under this gate as the key, which lets OnDisable remove it. A switched-off gate
  // misses money changes; Init sets the colours afresh.
  LevelData::OnMoneyChanged.Add(this, [this] { SetPriceTag(); });
}

void Gate::OnDisable() { LevelData::OnMoneyChanged.RemoveAll(this); }

void Gate::OnTriggerEnter(gd::Collider* other) {
  PlayerCharacter* runner = other ? other->gameObject()->GetComponent<PlayerCharacter>() : nullptr;
  if (!runner) return;
  if (_boxCollider && !_boxCollider->isTrigger()) return;  // sold already
  int balance = LevelData::Instance().Balance();
  // A price equal to the balance is affordable.
  if (gatePrice <= static_cast<float>(balance)) {
    Buy(*runner);
    return;
  }
  char said[48];  // written in place: a refusal in play takes nothing from the heap
  const int length = std::snprintf(said, sizeof said, "Current Balance: %d", balance);
  // The text needs at most 28 characters, so it always fits. A negative length from a failed
  // snprintf becomes 0 instead of a huge size.
  gd::Log::Message(std::string_view(said, static_cast<std::size_t>(std::max(length, 0))));
  AnalyticEventManager::Instance().GateRefused(*this);
  FlashNeededPrice();
  // Counts the refusal and pushes the runner back, or restarts the level (which may hand this gate out again):
  // nothing of the gate is touched after it.
  runner->PushBack();
}

void Gate::Buy(PlayerCharacter& runner) {
  LevelData& level = LevelData::Instance();
  const int before = level.Balance();
  level.SubtractCurrentBalance(TruncateToInt(gatePrice));
  // Reports what really left the balance, not the price: 99.5 is charged as 99, and nothing is
  // reported if the balance did not fall.
  if (const int paid = before - level.Balance(); paid > 0) AnalyticEventManager::Instance().MoneySpent("gate", paid);
  // The power gets the whole number while the car's specification gets the full value: 12.7 adds
  // 12 here and passes 12.7 below.
  level.UpdateCollectedPower(TruncateToInt(pieceEffectPercentageValue));
  LevelCarSpecData::Instance().SetValueByCarPieceType(_currentCarPieceType, pieceEffectPercentageValue);
  Collect();
  runner.UpdateBalanceText();
  // Marks the gate as sold; OnTriggerEnter ignores later touches until Init sets the trigger
  // again.
  if (_boxCollider) _boxCollider->SetTrigger(false);
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("car-part-collect", true);
}

// [SECTION] pool and set-up

void Gate::Activate() {
  Reuse();
  gameObject()->SetActive(true);
}

void Gate::Reuse() {
  _active = true;
  StopAnimations();
  // Lifts the frame back up after BuryTheGate. The part holder is left to Init, which knows the
  // new look.
  if (gateElementsHolder) gateElementsHolder->transform().SetLocalPosition({0, 0, 0});
}

void Gate::Deactivate() {
  _active = false;
  CountPoolReturn();
  gameObject()->SetActive(false);
}

void Gate::Init(CarPieceType carPieceType, game::PieceBrand pieceBrand, game::PieceQuality pieceQuality, float price,
                float value) {
  _currentCarPieceType = carPieceType;
  _pieceQuality = pieceQuality;
  _pieceBrand = pieceBrand;
  gatePrice = price;
  pieceEffectPercentageValue = value;

  // Must come before the holder is reassigned: StopAnimations reaches only the current one, and a
  // change of quality would leave the old holder's flight running.
  StopAnimations();
  const std::vector<GateObject*>& look = CurrentLook();
  // All parts of a look should share one parent, since only the first part's parent is switched on
  // here. It may still be hidden from the last purchase.
  _carPieceHolder = !look.empty() && look.front() ? look.front()->transform()->parent() : nullptr;
  if (_carPieceHolder) _carPieceHolder->gameObject()->SetActive(true);
  SetAppearance();
  if (_boxCollider) _boxCollider->SetTrigger(true);
  // Comes after SetAppearance, which may change the holder to the parent of the matching part. It
  // also clears a pose left by a flight that was cut short.
  if (_carPieceHolder) PutAtRest(*_carPieceHolder);
}

void Gate::SetAppearance() {
  DeactivateAllPieces();
  ActivateCurrentPiece();
  SetPriceTagText();
  SetValueText();
  SetPriceTag();
  SetBrandLogo();
  SetBrandText();
}

const std::vector<GateObject*>& Gate::CurrentLook() const {
  // Every quality other than LOW shows the high quality look.
  return _pieceQuality == game::PieceQuality::LOW ? lowQualityGateObjects : highQualityGateObjects;
}

void Gate::DeactivateAllPieces() {
  // Clears both looks, because the previous set-up may have used the other quality.
  for (const std::vector<GateObject*>* look : {&highQualityGateObjects, &lowQualityGateObjects})
    for (GateObject* piece : *look)
      if (piece) piece->gameObject()->SetActive(false);
}

// Shows the first part of the wanted kind. Without a match all parts stay hidden and the holder
// remains the one Init chose.
void Gate::ActivateCurrentPiece() {
  for (GateObject* piece : CurrentLook()) {
    if (!piece || piece->carPieceType != _currentCarPieceType) continue;
    piece->gameObject()->SetActive(true);
    _carPieceHolder = piece->transform()->parent();
    return;
  }
  gd::Log::Error("Gate \"" + gameObject()->name() + "\": the " + ToString(_pieceQuality) +
                 " look has no part model for " + ToString(_currentCarPieceType) +
                 "; give the gate template a GateObject of that kind");
}

void Gate::SetPriceTagText() {
  // Makes any pending flash timer stale. If a flash holds 5 and a new set-up raises the count to
  // 6, the timer finds 5 against 6 and leaves the new price alone.
  ++_flashes;
  if (priceText) priceText->text = _currencySymbol + Decimal(gatePrice);
}

// A refused runner is told the price it lacks ("NEED $250") on the tag itself, where the eyes are, for a moment.
void Gate::FlashNeededPrice() {
  if (!priceText) return;
  priceText->text = NeedLabel(gatePrice);
  QuillExtensionMethods::PunchScale(priceText->transform());
  const int flash = ++_flashes;
  Timer::Instance().TimerWait(*this, kNeedFlashSeconds, [this, flash] {
    if (flash == _flashes) SetPriceTagText();  // not over a later flash or a new gate set-up
  });
}

std::string Gate::NeedLabel(float price) { return "NEED " + PriceLabel(price); }

void Gate::SetValueText() {
  if (valueText) valueText->text = ValueLabel(pieceEffectPercentageValue);
  if (descriptionText) descriptionText->text = showDescription ? "PERFORMANCE" : "";
}

void Gate::SetPriceTag() {
  // Shows exactly one colour, blue when the money covers the price. At a price of 250, money of
  // 250 is blue and 249 is red.
  bool affordable = gatePrice <= static_cast<float>(PlayerData::Instance().money);
  Show(blueTag, affordable);
  Show(blueGate, affordable);
  Show(redTag, !affordable);
  Show(redGate, !affordable);
}

void Gate::SetBrandLogo() {
  if (!brandLogo) return;
  for (const BrandImages& entry : GameConfig::Instance().BrandImagesList)
    if (entry.Brand == _pieceBrand) {
      brandLogo->sprite = entry.Logo;
      return;
    }
  brandLogo->sprite.clear();  // no stale logo of an earlier brand
  gd::Log::Error("Gate: the configuration's BrandImagesList has no logo for the brand " + ToString(_pieceBrand));
}

void Gate::SetBrandText() {
  if (!brandText) return;
  // An entry with an empty name is passed over, so the label falls back to the enum name with
  // spaces for underscores.
  for (const BrandImages& entry : GameConfig::Instance().BrandImagesList)
    if (entry.Brand == _pieceBrand && !entry.Name.empty()) {
      brandText->text = entry.Name;
      return;
    }
  brandText->text = ParseBrand(_pieceBrand);
}

// [SECTION] purchase animation

void Gate::PutAtRest(gd::Transform& holder) const {
  holder.SetLocalPosition(originalPos);
  holder.SetLocalScale(originalScale);
  holder.SetLocalEulerAngles(originalRotation);
}

void Gate::StopAnimations() {
  if (!gd::HasCurrentEngine()) return;
  gd::TweenManager& tweens = gd::CurrentTweens();
  // KillAll finds tweens by target, so the transforms named here must be the ones Collect and
  // BuryTheGate animate.
  if (_carPieceHolder) tweens.KillAll(_carPieceHolder);
  if (gateElementsHolder) tweens.KillAll(&gateElementsHolder->transform());
}

void Gate::Collect() {
  if (_carPieceHolder) {
    gd::Transform& holder = *_carPieceHolder;
    // The landing point is local to the holder's parent, between 1 and 4 units along its z axis.
    gd::Vector3 landing{0, 0, gd::Random::Range(1.0f, 4.0f)};
    // The jump works in world space; the gate does not move while its part flies.
    gd::Vector3 worldLanding = holder.parent() ? holder.parent()->TransformPoint(landing) : landing;
    gd::Sequence flight = gd::CurrentTweens().NewSequence();
    // Ties the whole sequence to the holder, so StopAnimations can find it.
    flight.SetTarget(&holder);
    flight.Insert(0, gd::Tweens::Jump(holder, worldLanding, 1, 1, 0.5f).SetEase(gd::Ease::OutCubic));
    flight.Insert(0.5f, gd::Tweens::LocalMove(holder, {0, 10, 0}, 0.5f).SetEase(gd::Ease::InBack));
    // Four full turns. Starting at 0.5 s and lasting 0.8 s, this is the longest part: the rise
    // ends at 1 s, the shrinking at 1.05 s and the flight at 1.3 s.
    flight.Insert(0.5f, gd::Tweens::LocalRotate(holder, {0, 1440, 0}, 0.8f, gd::Tweens::RotateMode::FullAngle)
                            .SetEase(gd::Ease::InBack));
    flight.Insert(0.5f, gd::Tweens::Scale(holder, gd::Vector3{0, 0, 0}, 0.55f).SetEase(gd::Ease::InBack));
    flight.OnComplete([this, &holder] {
      // Hidden before the pose is reset, since the rest scale of 1 would bring the shrunken part
      // back into view.
      holder.gameObject()->SetActive(false);
      PutAtRest(holder);
    });
  }
  BuryTheGate();
}

void Gate::BuryTheGate() {
  if (!gateElementsHolder) return;
  // Sinks the frame alongside the flight. It stays at -7 until Reuse sets it back to 0.
  gd::Tweens::LocalMoveY(gateElementsHolder->transform(), -7, 0.75f).SetEase(gd::Ease::OutCubic);
}

}  // namespace game
