#pragma once
// Publishing settings: the SDK keys, the advertising keys and the ad-unit lists. The keys are
// secrets of the build and are not in the source: each is read from an environment variable
// (named below) whose absence leaves it empty, as it is in a build without publishing set up.
// Nothing here logs a key.

#include <map>
#include <string>
#include <vector>

namespace game {

class GameConstants {
 public:
  GameConstants() = delete;

  enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };
  // The advertising networks the build may mediate between.
  enum class AdNetwork { First = 0, Second = 1, Third = 2 };

  static inline float ButtonAnimDuration = 0.5f;
  static inline bool IsChineseBuild = false;

  static const std::vector<std::string> BannerAdUnits;
  static const std::vector<std::string> InterstitialAdUnits;
  static const std::vector<std::string> RewardedVideoAdUnits;
  static const std::vector<std::string> RewardedRichMediaAdUnits;

  // "gameId" and "gameSecret" of the publisher SDK (SILLAGE_KUVAR_GAME_ID,
  // SILLAGE_KUVAR_GAME_SECRET).
  static std::map<std::string, std::string> GetKuvarKeys();
  // The studio's reverse-domain prefix, ending in a dot.
  static std::string GetBundleIdentifier();
  // SILLAGE_SOCIAL_KEY.
  static std::string GetSocialNetworkKey();
  // SILLAGE_ATTRIBUTION_KEY.
  static std::string GetAttributionKey();
  // The ad-mediation key of the platform running: SILLAGE_MEDIATION_KEY_ANDROID or _IOS.
  static std::string GetMediationKey();
  // A network's key for the platform running: SILLAGE_AD_NETWORK_<1..3>_KEY_ANDROID or _IOS.
  static std::string GetAdNetworkKey(AdNetwork network);
  // The further network's single key: SILLAGE_AD_NETWORK_EXTRA_KEY.
  static std::string GetExtraAdNetworkKey();
  // The ad-unit list of a type (the list itself); ArgumentOutOfRangeError "adType" otherwise.
  static const std::vector<std::string>& GetCredential(AdType adType);
  // "" for the Chinese build, "!" otherwise.
  static std::string GetProductName();

 private:
  // The setting's value; "" when it is not set.
  static std::string Setting(const char* name);
  static bool OnIos();
};

}  // namespace game
