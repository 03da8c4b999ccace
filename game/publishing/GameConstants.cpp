/*
 * Answers requests for publishing settings. The key getters build or choose a variable name and go
 * through Setting, which reads the environment anew on each call; OnIos picks between the two
 * platform names where a key has both. The ad-unit lists are constants handed out by reference.
 */
#include "publishing/GameConstants.h"

#include <cstdlib>

#include "engine/core/Errors.h"
#include "engine/core/Platform.h"

namespace game {

const std::vector<std::string> GameConstants::BannerAdUnits{""};
const std::vector<std::string> GameConstants::InterstitialAdUnits{""};
const std::vector<std::string> GameConstants::RewardedVideoAdUnits{""};
const std::vector<std::string> GameConstants::RewardedRichMediaAdUnits{};

std::string GameConstants::Setting(const char* name) {
  const char* value = std::getenv(name);
  // The null test must come first, since a std::string cannot be built from a null pointer.
  return value ? std::string(value) : std::string();
}

bool GameConstants::OnIos() {
  return engine::Platform::Current().platform == engine::RuntimePlatform::IPhonePlayer;
}

std::map<std::string, std::string> GameConstants::GetKuvarKeys() {
  return {{"gameId", Setting("SILLAGE_KUVAR_GAME_ID")}, {"gameSecret", Setting("SILLAGE_KUVAR_GAME_SECRET")}};
}

std::string GameConstants::GetBundleIdentifier() { return "com.sillagegames."; }

std::string GameConstants::GetSocialNetworkKey() { return Setting("SILLAGE_SOCIAL_KEY"); }

std::string GameConstants::GetAttributionKey() { return Setting("SILLAGE_ATTRIBUTION_KEY"); }

std::string GameConstants::GetMediationKey() {
  // Any platform other than IPhonePlayer takes the Android name.
  return Setting(OnIos() ? "SILLAGE_MEDIATION_KEY_IOS" : "SILLAGE_MEDIATION_KEY_ANDROID");
}

std::string GameConstants::GetAdNetworkKey(AdNetwork network) {
  const auto n = static_cast<int>(network);
  if (n < 0 || n > 2) throw engine::ArgumentOutOfRangeError("network");
  // The enumerators count from 0 and the variable names from 1: Second is 1, so on iOS the name is
  // SILLAGE_AD_NETWORK_2_KEY_IOS.
  const std::string name =
      "SILLAGE_AD_NETWORK_" + std::to_string(n + 1) + (OnIos() ? "_KEY_IOS" : "_KEY_ANDROID");
  return Setting(name.c_str());
}

std::string GameConstants::GetExtraAdNetworkKey() { return Setting("SILLAGE_AD_NETWORK_EXTRA_KEY"); }

const std::vector<std::string>& GameConstants::GetCredential(AdType adType) {
  switch (adType) {
    case AdType::Banner:
      return BannerAdUnits;
    case AdType::Interstitial:
      return InterstitialAdUnits;
    case AdType::Rewarded:
      return RewardedVideoAdUnits;
  }
  // Reached only by a value cast from outside the three enumerators.
  throw engine::ArgumentOutOfRangeError("adType");
}

std::string GameConstants::GetProductName() { return IsChineseBuild ? "" : "!"; }

}  // namespace game
