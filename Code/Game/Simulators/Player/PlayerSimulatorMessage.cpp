/*
 * Plays a full-screen message in up to three stages: the picture blinks between the game and
 * black, lines of text are typed onto a held black screen, and a closing fade ends it.
 * StartZevivavMessage chooses the first stage, and UpdateZevivavMessage must then be called each
 * step to move it on. The stages share one clock, which restarts at each stage and each line, one
 * fade request id and one sound handle, where 0 means that nothing is held. With flashing disabled
 * in the settings the blinking and the closing stage are left out.
 */
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/ScreenFade.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/SimplexNoise.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ZevivavMessageDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ScreenFadeHandler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace vek
{
	namespace
	{
		constexpr const char* DisableFlashingSetting = "Game.DisableFlashing";
		// The player may not be hurt for this long after a message that
		// leaves the screen black, while the game behind it comes back.
		constexpr float RemainBlackInvulnerability = 1.0f;

		// StateFinalFade is entered only when flashing is allowed and the message does not leave
		// the screen black; otherwise FinishMessages goes straight back to StateNone.
		enum MessageStates : int32_t
		{
			StateNone = 0,
			StateBlink = 1,
			StateMessage = 2,
			StateFinalFade = 3,
		};

		std::string Localized(mapped_const_string_ref key)
		{
			// Without a localization handler the key itself is shown.
			if (const LocalizationHandler* localization = LocalizationHandler::Instance())
				return localization->GetString(key.c_str());
			return key.ToStdString();
		}

		// Texts are typed out by characters, not bytes: a character is a lead
		// byte with the continuation bytes after it.
		bool IsContinuationByte(char c)
		{
			// In UTF-8 the top two bits of a continuation byte are 10.
			return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
		}

		int32_t CountCharacters(const std::string& text)
		{
			int32_t count = 0;
			for (const char c : text)
				if (!IsContinuationByte(c))
					++count;
			return count;
		}

		// The first count characters, never cut inside one.
		std::string FirstCharacters(const std::string& text, int32_t count)
		{
			std::size_t end = 0;
			for (int32_t seen = 0; end < text.size(); ++end)
			{
				// Only lead bytes are counted, and the loop stops at the lead byte after the last
				// wanted character. For "aé!" with count 2 it stops at byte 3, so both bytes of é
				// are kept. A count past the end gives the whole text.
				if (!IsContinuationByte(text[end]) && seen++ == count)
					break;
			}
			return text.substr(0, end);
		}

		// How many characters of the line show at that time of it.
		int32_t ShownCharacters(const ZevivavMessageLine& line, int32_t length, float time)
		{
			if (time < line.delay)
				return 0;
			if (line.displayTime <= 0.0f)
				return length;
			// With a delay of 1, a display time of 2 and 10 characters, time 1.5 gives 2.5, so 2
			// characters show. The clamp holds the full length once the typing time is over.
			const float part = std::floor((time - line.delay) / line.displayTime * float(length));
			return std::clamp(static_cast<int32_t>(part), 0, length);
		}

		bool CursorOn(const ZevivavMessageLine& line, float time)
		{
			if (line.cursorBlinkSpeed <= 0.0f || time < 0.0f)
				return false;
			// The speed is the length of one phase, and the cursor starts off. At 0.5 it is off
			// until 0.5 s and on until 1 s: 0.7 / 0.5 is 1.4, which truncates to 1.
			return static_cast<int32_t>(std::fmod(time / line.cursorBlinkSpeed, 2.0f)) == 1;
		}

		ScreenFade BlackFade(float duration, int32_t mode)
		{
			return ScreenFade(Color4::Black(), duration, mode, MathTools::Linear);
		}
	}

	bool PlayerSimulator::FlashingDisabled()
	{
		// Missing settings count as flashing allowed.
		const SettingsHandler* settings = SettingsHandler::Instance();
		return settings != nullptr && settings->GetFloat(DisableFlashingSetting) != 0.0f;
	}

	void PlayerSimulator::StartZevivavMessage(mapped_const_string_ref name)
	{
		// A presentation already running lets go of what it holds first, so
		// that its black screen and its loop do not outlive it.
		if (messageState != StateNone)
		{
			if (messageFadeId != 0 && world.hud.screenFadeHandler)
				world.hud.screenFadeHandler->RemoveRequest(messageFadeId);
			StopMessageSound();
		}
		// UpdateZevivavMessage looks the definition up again by this name in each step, so it must
		// stay set while a message runs.
		messageName = name.ToStdString();
		const ZevivavMessageDefinition& definition = DefinitionTable<ZevivavMessageDefinition>::Instance().Get(name);
		messageTime = 0.0f;
		messageBlinkTimer = 0.0f;
		messageIndex = 0;
		messageImageIndex = 0;
		messageFadeId = 0;
		messageSoundHandle = 0;
		messageSwitchCooldown = 0.0f;
		// The blink noise starts at the definition's seed, so equal steps give the same pattern
		// each time.
		messageNoisePosition = definition.blinkSeed;
		// An empty list is only reported. The text stage then finishes in its first step.
		if (definition.messages.empty())
			VEK_LOG_WARNING("Zevivav message '" << messageName << "' has no messages");

		if (!FlashingDisabled())
		{
			if (definition.images.empty())
				VEK_LOG_WARNING("Zevivav message '" << messageName << "' has no images");
			messageState = StateBlink;
			return;
		}
		EnterMessagePhase(definition);
	}

	// Overwrites the fade id and perhaps the sound handle, so the caller must have released both.
	// StartZevivavMessage and UpdateMessageBlink do so before they call it.
	void PlayerSimulator::EnterMessagePhase(const ZevivavMessageDefinition& definition)
	{
		messageState = StateMessage;
		messageFadeId = HoldBlackFade(0.0f, mapped_const_string_ref());
		if (!definition.ambientSound.empty())
			messageSoundHandle = PlayMessageSound(definition.ambientSound, true);
	}

	int32_t PlayerSimulator::HoldBlackFade(float duration, mapped_const_string_ref image)
	{
		if (!world.hud.screenFadeHandler)
			return 0;
		return world.hud.screenFadeHandler->AddImageRequest(
			BlackFade(duration, ScreenFade::FadeToColor), image, false, 0.0f, false);
	}

	void PlayerSimulator::ReleaseMessageFade()
	{
		// Clearing the id afterwards makes a second call do nothing.
		if (messageFadeId != 0 && world.hud.screenFadeHandler)
			world.hud.screenFadeHandler->RemoveRequest(messageFadeId);
		messageFadeId = 0;
	}

	int32_t PlayerSimulator::PlayMessageSound(mapped_const_string_ref cue, bool loop)
	{
		ISoundPlayer* sounds = world.systemComponents.soundPlayer.get();
		if (sounds == nullptr || cue.empty())
			return 0;
		return sounds->Play(cue.ToStdString(), loop ? 1 : 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);
	}

	void PlayerSimulator::StopMessageSound()
	{
		if (messageSoundHandle != 0)
			if (ISoundPlayer* sounds = world.systemComponents.soundPlayer.get())
				sounds->Stop(messageSoundHandle);
		messageSoundHandle = 0;
	}

	void PlayerSimulator::UpdateZevivavMessage(float dt)
	{
		if (messageState == StateNone)
			return;
		const ZevivavMessageDefinition& definition =
			DefinitionTable<ZevivavMessageDefinition>::Instance().Get(InternString(messageName.c_str()));
		// Advanced before the stage runs, so the first step of a stage sees messageTime equal to
		// dt. UpdateMessageText depends on that.
		messageTime += dt;
		switch (messageState)
		{
		case StateBlink:
			UpdateMessageBlink(definition, dt);
			break;
		case StateMessage:
			UpdateMessageText(definition, dt);
			break;
		case StateFinalFade:
			if (messageTime >= definition.fadeOutDuration)
			{
				messageState = StateNone;
				StopMessageSound();
			}
			break;
		default:
			break;
		}
	}

	// Compares moving noise with a limit that changes over blinkDuration: noise below it turns the
	// screen black, noise above it brings the game back. Black also comes when the forced-switch
	// time is used up.
	void PlayerSimulator::UpdateMessageBlink(const ZevivavMessageDefinition& definition, float dt)
	{
		const float progress = definition.blinkDuration > 0.0f ? messageTime / definition.blinkDuration : 1.0f;
		const float e = MathTools::Interpolate(MathTools::SmoothStep, std::clamp(progress, 0.0f, 1.0f));
		messageBlinkTimer -= dt;
		messageNoisePosition += (definition.blinkSpeedMin + definition.blinkSpeedMax * e) * dt;
		const float n = (SimplexNoise1D(messageNoisePosition) + 1.0f) * 0.5f;
		// After a switch nothing changes until its fade is over. The noise moves on meanwhile, but
		// the forced-switch time stands still.
		if (messageBlinkTimer > 0.0f)
			return;
		// With a minimum of 0.2, an increase of 0.5 and a maximum of 0.6, the limit is 0.45 at e
		// 0.5 and 0.6 at the end. A higher limit makes black more frequent and longer.
		const float limit = std::min(definition.blinkLimitMax, definition.blinkLimitMin + definition.blinkLimitIncrease * e);
		const float forcedSwitch =
			definition.forcedSwitchStart + (definition.forcedSwitchEnd - definition.forcedSwitchStart) * e;

		// The cooldown starts at 0, so the first step goes black at once. When it runs out during
		// black, the next image replaces the current one.
		if (messageSwitchCooldown <= 0.0f || (limit > n && messageFadeId == 0))
		{
			// Black with the next image.
			ReleaseMessageFade();
			messageBlinkTimer = definition.blinkFadeTime;
			mapped_const_string_ref image;
			if (!definition.images.empty())
			{
				const auto count = static_cast<int32_t>(definition.images.size());
				image = definition.images[std::size_t(messageImageIndex % count)];
				messageImageIndex = (messageImageIndex + 1) % count;
			}
			messageFadeId = HoldBlackFade(definition.blinkFadeTime, image);
			messageSwitchCooldown = forcedSwitch;
			world.environmentFader.ambienceLevel = 0.0f;
			// This also ends an earlier blink loop, so its handle can be overwritten below.
			if (ISoundPlayer* sounds = world.systemComponents.soundPlayer.get())
				sounds->StopAll();
			if (!definition.blinkSound.empty())
				messageSoundHandle = PlayMessageSound(definition.blinkSound, true);
			return;
		}

		messageSwitchCooldown -= dt;
		// The blinking ends only through this point, on a return from black, so it can outlast
		// blinkDuration. The noise must be able to rise above blinkLimitMax, or the text stage is
		// not reached.
		if (!(n > limit && messageFadeId != 0))
			return;
		// The picture comes back, or the blinking is over.
		messageSwitchCooldown = forcedSwitch;
		ReleaseMessageFade();
		StopMessageSound();
		if (messageTime < definition.blinkDuration)
		{
			messageBlinkTimer = definition.blinkFadeTime;
			if (world.hud.screenFadeHandler)
				world.hud.screenFadeHandler->AddRequest(
					BlackFade(definition.blinkFadeTime, ScreenFade::FadeFromColor), true, 0.0f, false);
			world.environmentFader.ambienceLevel = 1.0f;
			return;
		}
		// The first line's delay is counted from here.
		messageTime = 0.0f;
		EnterMessagePhase(definition);
	}

	void PlayerSimulator::UpdateMessageText(const ZevivavMessageDefinition& definition, float dt)
	{
		if (messageIndex >= static_cast<int32_t>(definition.messages.size()))
		{
			FinishMessages(definition);
			return;
		}
		const ZevivavMessageLine& line = definition.messages[std::size_t(messageIndex)];
		// Finished lines stay on screen in full, so the banner text is put together again from all
		// lines up to the current one.
		std::string previous;
		for (int32_t i = 0; i < messageIndex; ++i)
			previous += Localized(definition.messages[std::size_t(i)].text);
		const std::string current = Localized(line.text);
		const int32_t length = CountCharacters(current);

		const int32_t shown = ShownCharacters(line, length, messageTime);
		const int32_t shownBefore = ShownCharacters(line, length, messageTime - dt);
		const bool cursor = CursorOn(line, messageTime);
		const bool cursorBefore = CursorOn(line, messageTime - dt);
		// The banner is sent again only when a character or the cursor changed since the last
		// step. The exact comparison catches the first step of a line, when messageTime was 0
		// before dt was added.
		if (shown != shownBefore || cursor != cursorBefore || messageTime == dt)
		{
			std::string text = Localized(InternString("message_pre")) + previous + FirstCharacters(current, shown);
			if (cursor)
				text += Localized(InternString("message_post"));
			if (world.hud.bannerHandler)
				world.hud.bannerHandler->ShowBanner(
					PlayerNames::BannerZevivavMessage(), PlayerNames::BannerZevivavMessage(), std::string(), text, std::string());
			if (shown != shownBefore && !definition.characterSound.empty())
				PlayMessageSound(definition.characterSound, false);
		}

		// The duration is the reading time after typing: delay 1, display 2 and duration 3 keep
		// the line for 6 s.
		if (messageTime < line.delay + line.displayTime + line.duration)
			return;
		++messageIndex;
		if (messageIndex < static_cast<int32_t>(definition.messages.size()))
		{
			messageTime = 0.0f;
			return;
		}
		FinishMessages(definition);
	}

	// Ends the text stage in one of three ways: the screen stays black, the black fades away by
	// itself, or an image fade leads into StateFinalFade.
	void PlayerSimulator::FinishMessages(const ZevivavMessageDefinition& definition)
	{
		if (world.hud.bannerHandler)
			world.hud.bannerHandler->HideBanner(PlayerNames::BannerZevivavMessage());
		StopMessageSound();
		if (definition.remainBlack)
		{
			world.environmentFader.SetPaused(true);
			if (PlayerComponent* player = FindPlayer(); player != nullptr && player->health != nullptr)
				player->health->invulnerableTime = RemainBlackInvulnerability;
			// The black fade stays on screen; it is no longer this
			// presentation's to remove.
		}
		else
		{
			ReleaseMessageFade();
			ScreenFadeHandler* fades = world.hud.screenFadeHandler.get();
			// This fade needs no more attention once requested, so the message counts as over at
			// once, even though fadeOutDelay and the fade are still to come.
			if (FlashingDisabled())
			{
				if (fades)
					fades->AddRequest(BlackFade(definition.fadeOutDuration, ScreenFade::FadeFromColor), true,
						definition.fadeOutDelay, false);
			}
			else
			{
				const mapped_const_string_ref image = definition.images.empty() ? mapped_const_string_ref()
																				 : definition.images.front();
				if (fades)
					fades->AddImageRequest(
						BlackFade(definition.fadeOutDuration, ScreenFade::FadeToColor), image, true, 0.0f, false);
				if (!definition.blinkSound.empty())
					messageSoundHandle = PlayMessageSound(definition.blinkSound, false);
				// This stage only waits for the fade to pass, so that the sound can be stopped at
				// its end.
				messageState = StateFinalFade;
				messageTime = 0.0f;
			}
		}
		// Forgetting the id is what keeps a later message from removing a black screen that was
		// left up.
		messageFadeId = 0;
		world.environmentFader.ambienceLevel = 1.0f;
		if (messageState != StateFinalFade)
		{
			messageName.clear();
			messageState = StateNone;
		}
	}
}
