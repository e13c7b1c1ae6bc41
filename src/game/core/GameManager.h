// Brings the game up before its first frame: the target frame rate, the stored render quality, the outside SDKs,
// then the game objects in a fixed order that ends with the first level generated and the menus listening.
#pragma once

#include "platform/scene/Component.h"
#include "platform/services/SdkClients.h"

namespace game {

class CharacterBase;
class LevelGenerator;
class MenuManager;
class PlayerView;
class ShowroomManager;

class GameManager : public gd::Component {
 public:
  static constexpr int kTargetFrameRate = 300;

  // Injection: stores the five.
  void OnInitialize(CharacterBase* characterBase, LevelGenerator* levelGenerator, PlayerView* playerView,
                    MenuManager* menuManager, ShowroomManager* showroomManager);

  // The start-up sequence.
  void Start() override;

  bool started() const { return _started; }
  const gd::SocialSdk& socialSdk() const { return _socialSdk; }
  const gd::AdMediationClient& adMediation() const { return _adMediation; }
  const gd::GameAnalyticsClient& gameAnalytics() const { return _gameAnalytics; }

 private:
  void ApplyStoredRenderQuality();
  void InitSDKs();
  void InitGame();

  CharacterBase* _mainCharacter = nullptr;
  PlayerView* _playerView = nullptr;
  LevelGenerator* _levelGenerator = nullptr;
  MenuManager* _menuManager = nullptr;
  ShowroomManager* _showroomManager = nullptr;
  gd::SocialSdk _socialSdk;
  gd::AdMediationClient _adMediation;
  gd::GameAnalyticsClient _gameAnalytics;
  bool _started = false;
};

}  // namespace game
