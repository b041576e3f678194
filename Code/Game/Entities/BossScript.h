#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Variant.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class Random;

	// The fight scripts of the boss components: a list of phases, each with the
	// combat parameters of one stage of the fight and the steps that play its
	// ending. The components make their script in code when they are added:
	// all of it but the death bursts' waits depends only on the definition and
	// the camera amount, and is built once into a shape that every boss of
	// those values shares; the waits are drawn for each boss at its creation.
	// The boss simulation walks the script every update. The script itself is
	// never saved, only where the fight stands in it (the progress record) and
	// the fight state beside it, so a load points the saved indices into the
	// script that the entity's creation rebuilt.

	// What a step does when the boss simulation runs it. Every kind but Wait
	// completes in the update in which it runs; a value outside 0 to 14 is
	// never run and holds the script where it stands.
	enum class BossStepType : int32_t
	{
		Wait = 0,				// seconds (number), counted down in the step itself
		StopMotion = 1,			// -
		ShakeSprite = 2,		// seconds, amplitude in world units
		Earthquake = 3,			// earthquake definition name
		ScreenFlash = 4,		// screen-flash definition name
		DropOrbs = 5,			// count (integer)
		Attack = 6,				// weapon name
		RaiseSignal = 7,		// script signal name
		SetVelocity = 8,		// vertical velocity, horizontal factor
		FadeOut = 9,			// seconds
		SpawnNear = 10,			// entity type name, distance in world units
		PlaySound = 11,			// audio cue name
		AnimationTrigger = 12,	// trigger input name
		UnlockAchievement = 13, // achievement name
		TeleportToSafeSpot = 14 // -
	};

	// An optional step parameter. isSet says a builder filled it; the
	// simulation reads value whether or not it is set, so an unset one holds
	// the integer 0.
	struct BossStepParam
	{
		bool isSet = false;
		Variant value{int32_t(0)};
	};

	struct BossStep
	{
		BossStepType type = BossStepType::Wait;
		BossStepParam param1;
		BossStepParam param2;
	};

	// One stage of a fight. Fields a builder does not name keep these defaults.
	struct BossScriptPhase
	{
		// A combat phase: the boss attacks, is shielded and becomes vulnerable
		// in windows. A phase without it only waits for its trigger or its
		// damage threshold.
		bool shielded = false;
		// Only damage from the player can reach the threshold; other damage
		// that would reach it leaves the boss 0.25 short of it.
		bool playerDamageOnly = false;
		// On entering the phase: above 0 the camera softly follows the boss
		// with this amount; 0 releases a focus the boss holds.
		float cameraSoftTargetAmount = 0.0f;
		// Hovering while no step runs: amplitude, and angular frequency in
		// radians per second, per axis.
		fpVector2 hoverAmplitude{0.0f, 0.0f};
		fpVector2 hoverFrequency{0.0f, 0.0f};
		// Grows the physics definition's bounds by x left and right and by y
		// at top and bottom on entering the phase.
		fpVector2 boundsMargin{0.0f, 0.0f};
		// Entity type kept on the boss while its shield is up.
		mapped_const_string_ref shieldEffect;
		// The attack-and-window cycle: the weapon fired, the number of attacks
		// before the window opens (0: no limit), the window's length, when in
		// it the shield drops and how long before its end the shield returns,
		// with the weapon started then.
		mapped_const_string_ref attackWeapon;
		int32_t attacksBeforeVulnerable = 0;
		float vulnerableTime = 0.0f;
		float shieldDropDelay = 0.0f;
		float shieldReturnLead = 0.0f;
		mapped_const_string_ref shieldReturnAttack;
		// Entity types kept on the boss while vulnerable and spawned at its
		// centre when the shield drops, and the screen flash played then.
		mapped_const_string_ref vulnerableEffect;
		mapped_const_string_ref vulnerableStartEffect;
		mapped_const_string_ref vulnerableStartFlash;
		// The script signal that starts the steps.
		mapped_const_string_ref triggerSignal;
		// Total damage from the boss's maximum health at which the steps
		// start; 0 or less: damage never starts them.
		int32_t damageThreshold = 0;
		std::vector<BossStep> steps;
	};

	// A death burst that a shape leaves to each boss's own draws: the spawn-
	// and-wait pairs AppendDeathBurst makes go in before the fixed step at
	// index step of phase phase (at its end when step is its step count).
	struct BossDeathBurst
	{
		std::size_t phase = 0;
		std::size_t step = 0;
		std::string effect;
		float distance = 0.0f;
		float total = 0.0f;
		float (*draw)(Random& random) = nullptr;
	};

	// What a boss script is before its draws: the phases with their fixed
	// steps, and the death bursts in the order their waits are drawn (the
	// order a build meets them). Shared as const by every boss made from the
	// same values, so never changed once built.
	struct BossScriptShape
	{
		std::vector<BossScriptPhase> phases;
		std::vector<BossDeathBurst> bursts;
	};

	// The phases of a script, used as a vector of them. A level may hold
	// thousands of bosses that never fight (a checkpoint's entities, say), and
	// a built script is tens of kilobytes on the heap, between the data that
	// saves and loads touch. So a boss starts from a shared shape and its own
	// burst waits, and its phases are built from them on the first access
	// that could change them: every access but the count, which is why even
	// readers of the phases take the script to change. The built phases are
	// the boss's own; the shape stays as it was.
	class BossPhases
	{
	public:
		using value_type = BossScriptPhase;
		using iterator = std::vector<BossScriptPhase>::iterator;

		// Built and empty.
		BossPhases() = default;
		// The shape's phases with these waits for its bursts, in the bursts'
		// order, as DrawBossScriptWaits gives them. A null shape gives none.
		BossPhases(std::shared_ptr<const BossScriptShape> shape, std::vector<float> burstWaits);

		// Whether the phases are built yet; the shape and waits are let go
		// then.
		bool IsBuilt() const { return shape_ == nullptr; }
		std::size_t size() const { return shape_ ? shape_->phases.size() : phases_.size(); }
		bool empty() const { return size() == 0; }

		BossScriptPhase& operator[](std::size_t i) { return Built()[i]; }
		BossScriptPhase& front() { return Built().front(); }
		BossScriptPhase& back() { return Built().back(); }
		iterator begin() { return Built().begin(); }
		iterator end() { return Built().end(); }
		void clear()
		{
			shape_.reset();
			burstWaits_.clear();
			phases_.clear();
		}
		template<class... Args>
		BossScriptPhase& emplace_back(Args&&... args)
		{
			return Built().emplace_back(std::forward<Args>(args)...);
		}

	private:
		std::vector<BossScriptPhase>& Built();

		std::shared_ptr<const BossScriptShape> shape_;
		std::vector<float> burstWaits_;
		std::vector<BossScriptPhase> phases_;
	};

	struct BossScript
	{
		BossPhases phases;
		// The current phase; past the last one the fight is over.
		int32_t phaseIndex = 0;
		// The next step of the current phase to run; -1 while its steps have
		// not started.
		int32_t stepIndex = -1;
	};

	// What the boss simulation keeps beside the script.
	struct BossFightState
	{
		// The armour the boss's health gets while vulnerable; empty: never
		// changed.
		mapped_const_string_ref vulnerableArmor;
		// The player, once alive.
		EntityId target = 0;
		// Makes the window skip ahead to the shield's return. Not saved.
		bool endWindow = false;
		// Seconds spent in the current cycle's window stage.
		float windowTime = 0.0f;
		EntityId vulnerableEffectEntity = 0;
		EntityId shieldEffectEntity = 0;
		// Opacity of the shield effect, 0 to 1, and whether the shield is up.
		// Not saved.
		float shieldAlpha = 0.0f;
		bool shieldOn = false;
	};

	// Appends a default phase and returns it.
	BossScriptPhase& AppendPhase(BossScript& script);
	BossScriptPhase& AppendPhase(BossScriptShape& shape);

	// Appends a step of the type and returns it; each given parameter is
	// stored with isSet, the others stay unset and the integer 0. Numbers are
	// given as floats, the one count as an int32_t.
	BossStep& AppendStep(BossScriptPhase& phase, BossStepType type, std::optional<Variant> param1 = std::nullopt,
		std::optional<Variant> param2 = std::nullopt);

	// The burst of a boss's death: a SpawnNear of the effect at the distance,
	// then a Wait of draw() seconds, over and over until the waits add up to
	// total; the last wait is cut to what remained. A draw of 0 or less (or
	// not a number) takes what remained, so the burst always ends.
	void AppendDeathBurst(BossScriptPhase& phase, const char* effect, float distance, float total,
		const std::function<float()>& draw);

	// Leaves a death burst at the end of the shape's last phase (a shape's
	// phases are filled in order; a default phase is appended to a shape
	// without one), its waits drawn by draw for each boss.
	void AppendDeathBurst(
		BossScriptShape& shape, const char* effect, float distance, float total, float (*draw)(Random& random));

	// The waits of the shape's bursts, drawn from random in the order and
	// number an immediate build of the script would draw them.
	std::vector<float> DrawBossScriptWaits(const BossScriptShape& shape, Random& random);

	// The script's phases as a build that drew these waits makes them. Waits
	// missing at the end end their bursts at once.
	std::vector<BossScriptPhase> BuildBossScriptPhases(const BossScriptShape& shape, const std::vector<float>& waits);

	// Shapes by the values their builder made them from, for one builder. A
	// shape depends on those values only, so a definition reloaded with other
	// values (or other constants) gets a shape of its own, and bosses made
	// before keep the one they share. Only weak references are kept: a shape
	// no boss holds is freed and built again when next needed.
	template<class Key>
	class BossScriptShapes
	{
	public:
		template<class Build>
		std::shared_ptr<const BossScriptShape> Get(const Key& key, Build build)
		{
			for (Entry& entry : entries_)
				if (entry.key == key)
				{
					std::shared_ptr<const BossScriptShape> shape = entry.shape.lock();
					if (!shape)
					{
						shape = std::make_shared<const BossScriptShape>(build());
						entry.shape = shape;
					}
					return shape;
				}
			std::erase_if(entries_, [](const Entry& entry) { return entry.shape.expired(); });
			std::shared_ptr<const BossScriptShape> shape = std::make_shared<const BossScriptShape>(build());
			entries_.push_back({key, shape});
			return shape;
		}

	private:
		struct Entry
		{
			Key key;
			std::weak_ptr<const BossScriptShape> shape;
		};
		std::vector<Entry> entries_;
	};

	// What the boss components read when they build their scripts: the
	// camera amount of the current constants' "Camera" values
	// ("CameraSoftTargetAmountHigh" or "CameraSoftTargetAmountLow"; their
	// defaults while no constants are loaded), and the program's generator
	// (one of this file's own while no system has set one).
	float CurrentBossCameraAmount(bool high);
	Random& BossScriptRandom();

	// The progress record: a version varint (0), phaseIndex and stepIndex as
	// 4 raw bytes each. Reading a version other than 0 throws
	// InputArchive::CorruptData "Invalid version"; the phases stay as built.
	void WriteBossScriptProgress(OutputArchive& out, const BossScript& script);
	void ReadBossScriptProgress(InputArchive& in, BossScript& script);

	// The fight-state record: a version varint (0), vulnerableArmor as a
	// pooled string, target as a varint, windowTime as 4 raw bytes, then
	// vulnerableEffectEntity and shieldEffectEntity as varints. endWindow,
	// shieldAlpha and shieldOn are not in it and keep their values over a
	// load. A version other than 0 throws "Invalid version".
	void WriteBossFightState(OutputArchive& out, const BossFightState& fight);
	void ReadBossFightState(InputArchive& in, BossFightState& fight);
}
