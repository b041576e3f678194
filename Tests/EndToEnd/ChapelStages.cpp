#include "ChapelStages.h"

#include "BetweenStages.h"
#include "CaveStages.h"
#include "LevelProbes.h"
#include "SaveStages.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/RoamingComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/RoamingComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/Actors/GhostSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/LevelState.h"
#include "Support/FrontEndStates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	const char* const ChapelCrypt = "chapel_crypt";

	namespace
	{
		const char* const ChapelArena = "chapel_arena";
		const char* const HubDoor = "to_chapel";
		const char* const FarDoor = "to_chapel_arena";
		const char* const HallDoor = "from_crypt";
		// The tube beside the crypt's way in.
		const char* const CryptTube = "chapel_teleporter_01";
		const char* const CryptHome = "crypt_from_town";
		// The gallery's way in, the step below its landing, the sluice on
		// the landing, and the flood's top, from the crypt's patch.
		constexpr float GalleryX = 3840.0f;
		constexpr float BelowTheLandingX = 4380.0f;
		constexpr float SluiceX = 4700.0f;
		constexpr float FloodTopY = 720.0f;
		constexpr float FloodStartY = 1200.0f;
		constexpr float FloodSpeed = 60.0f;
		constexpr float PoolX = 2820.0f;
		// The nave's floor, under the armour's shelf.
		constexpr float FloorY = 1320.0f;
		constexpr float PastThePoolX = 3120.0f;
		constexpr float ShaftX = 3300.0f;
		constexpr double DarkTileShare = 0.004;
		// How long the player looks round on arriving, in frames of the
		// recording: standing, no footsteps over the crypt's music, a
		// near-steady drone whose steady bands the sound matcher takes out.
		// Not longer: the roost's bats find the player standing there.
		constexpr std::int64_t CryptLookFrames = 4 * ProgramDriver::WaveRate;

		// The ghost of a possessable object; null when it has none.
		GhostComponent* GhostOf(const char* object)
		{
			LevelState* level = Level();
			const PossessComponent* possess = Of<PossessComponent>(FirstOf(object));
			if (level == nullptr || possess == nullptr || possess->ghost == 0)
				return nullptr;
			return level->entitySystem.GetComponent<GhostComponent>(possess->ghost);
		}

		// The bell's ghost's states in the order they came, every update of
		// the crypt looked at: it may set off for the bell while the player
		// is busy with the acolytes or the bats, and wait and fly for a
		// moment only. Main thread only, as the watch and the probes run.
		using GhostStates = std::vector<std::int32_t>;

		struct BellsGhost
		{
			GhostStates states;
			// How far the ghost was from the bell's possess point at the last
			// update it was at rest, and at the one before it took hold, when
			// it took hold straight from rest: a ghost within its range
			// there as a possession starts takes hold in the same step.
			float fromTheBellAtRest = 0.0f;
			std::optional<float> heldStraightFrom;
			float possessRange = 0.0f;
			// The recording's frame at the update it first took hold: the
			// alarm rings from then, though the ghost may take hold before
			// the player comes to the bell.
			std::optional<std::int64_t> heldAt;
		};

		void NoteTheBellsGhost(BellsGhost& noted, const ProgramDriver& d)
		{
			if (!PlayingIn(ChapelCrypt))
				return;
			const GhostComponent* ghost = GhostOf("bell");
			const PossessComponent* bell = Of<PossessComponent>(FirstOf("bell"));
			if (ghost == nullptr || bell == nullptr || ghost->owner == nullptr || Simulators() == nullptr)
				return;
			GhostStates& states = noted.states;
			if (ghost->possessState == 2 && !states.empty() && states.back() == 0 && !noted.heldStraightFrom)
				noted.heldStraightFrom = noted.fromTheBellAtRest;
			if (ghost->possessState == 2 && !noted.heldAt)
				noted.heldAt = d.WaveMark();
			if (states.empty() || states.back() != ghost->possessState)
				states.push_back(ghost->possessState);
			if (ghost->possessState == 0)
			{
				const fpVector2 point = Simulators()->GetGhostSimulator().GetPossessPoint(*bell);
				const fpVector2 at = Middle(*ghost->owner);
				noted.fromTheBellAtRest = std::hypot(point.x - at.x, point.y - at.y);
				noted.possessRange = ghost->definition != nullptr ? ghost->definition->possessRange : 0.0f;
			}
		}

		// The nave's acolytes keep to their rounds; one close to the player
		// turns to face it.
		bool MeetAnAcolyte(ProgramDriver& d)
		{
			const std::string stage = "an acolyte facing the player within 120";
			std::string seen;
			for (int attempt = 0; attempt < 60; ++attempt)
			{
				const std::optional<std::optional<float>> facing = d.Probe<std::optional<float>>([&seen]() -> std::optional<float> {
					const std::optional<fpVector2> player = PlayerMiddle();
					if (!player)
						return std::nullopt;
					std::optional<float> nearest;
					for (Entity* acolyte : EntitiesOf("acolyte"))
					{
						const RoamingComponent* roaming = Of<RoamingComponent>(acolyte);
						if (roaming == nullptr || roaming->definition == nullptr)
							continue;
						const float reach = static_cast<const RoamingComponentDefinition&>(*roaming->definition).roamDistance;
						// Half a tile of give for a stop that slides past its end.
						EXPECT_LE(std::fabs(acolyte->position.x - roaming->roamOrigin), reach + 60.0f)
							<< "an acolyte off its rounds";
						const float dx = player->x - Middle(*acolyte).x;
						seen = "acolyte " + std::to_string(int(dx)) + " from the player, facing " +
							std::to_string(acolyte->direction.x);
						if (std::fabs(dx) <= 120.0f && dx * acolyte->direction.x > 0.0f)
							nearest = dx;
					}
					return nearest;
				});
				if (!facing)
					return false;
				if (*facing)
					return true;
				const std::optional<std::optional<float>> towards = d.Probe<std::optional<float>>([]() -> std::optional<float> {
					const Entity* acolyte = FirstOf("acolyte");
					return acolyte ? std::optional<float>(Middle(*acolyte).x) : std::nullopt;
				});
				if (!towards || !*towards)
				{
					d.Fail(stage, "no acolyte in the crypt");
					return false;
				}
				if (!StepTo(d, **towards - 100.0f, stage, 30.0f) || !d.WaitUpdates(20))
					return false;
			}
			d.Fail(stage, "never seen (" + seen + ")");
			return false;
		}

		// The roost keeps at most three bats alive; a bat's shadow is smaller
		// the higher it flies over the floor.
		bool WatchTheBats(ProgramDriver& d)
		{
			struct Sample
			{
				float height = 0.0f;
				float scale = 0.0f;
			};
			std::vector<Sample> samples;
			std::size_t most = 0;
			// The heights the bats were seen at: bats that have come down to
			// the player hover about its head for a while, and the watch goes
			// on until one has been seen higher up or lower down too.
			float lowest = 1e9f;
			float highest = -1e9f;
			for (int update = 0; update < 900 && (samples.size() < 40 || highest <= lowest + 20.0f); ++update)
			{
				const std::optional<std::pair<std::size_t, std::optional<Sample>>> read =
					d.Probe<std::pair<std::size_t, std::optional<Sample>>>([] {
						const std::vector<Entity*> bats = EntitiesOf("bat");
						std::optional<Sample> sample;
						for (Entity* bat : bats)
							if (const DropShadowComponent* shadow = Of<DropShadowComponent>(bat); shadow && shadow->visible)
								sample = Sample{shadow->position.y - bat->position.y, shadow->scale.x};
						return std::make_pair(bats.size(), sample);
					});
				if (!read)
					return false;
				most = std::max(most, read->first);
				if (read->second)
				{
					samples.push_back(*read->second);
					lowest = std::min(lowest, read->second->height);
					highest = std::max(highest, read->second->height);
				}
				if (!d.WaitUpdates(2))
					return false;
			}
			EXPECT_LE(most, 3u) << "bats alive at once";
			if (samples.size() < 2)
			{
				d.Fail("a bat's shadow", "no bat with a shadow over the floor in the nave");
				return false;
			}
			const auto low = std::min_element(samples.begin(), samples.end(),
				[](const Sample& a, const Sample& b) { return a.height < b.height; });
			const auto high = std::max_element(samples.begin(), samples.end(),
				[](const Sample& a, const Sample& b) { return a.height < b.height; });
			EXPECT_GT(high->height, low->height + 20.0f) << "the bats never changed height";
			EXPECT_LT(high->scale, low->scale) << "a bat's shadow at " << high->height << " over the floor against "
											   << low->height;
			return true;
		}

		// The bell's ghost takes the bell over as the player comes: it starts
		// (1) and takes hold (2); the bell rings the alarm, its ghost hides and
		// the noise draws another ghost to it. Struck, the bell casts its
		// ghost out.
		bool RingAndSilenceTheBell(ProgramDriver& d, std::shared_ptr<BellsGhost> noted)
		{
			const std::optional<std::optional<fpVector2>> bell = d.Probe<std::optional<fpVector2>>([] {
				const Entity* entity = FirstOf("bell");
				return entity ? std::optional<fpVector2>(Middle(*entity)) : std::nullopt;
			});
			if (!bell || !*bell)
			{
				d.Fail("the bell", "no bell in the crypt");
				return false;
			}
			// Up to the bell: its ghost waits a moment before it flies in.
			const float stand = (*bell)->x - 70.0f;
			if (!d.HoldPad("move_right", true))
				return false;
			for (int update = 0; update < 600; ++update)
			{
				const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!at || !*at)
					return false;
				if ((*at)->x >= stand)
					break;
			}
			if (!d.HoldPad("move_right", false))
				return false;
			const Stage possessed{"the bell's ghost takes hold of it",
				[noted] { return std::find(noted->states.begin(), noted->states.end(), 2) != noted->states.end(); },
				nullptr};
			if (!d.Reach(possessed))
				return false;
			// From rest, on its way, holding on: up to its first hold, as the
			// watch saw them. Straight from rest only from within its range
			// (and a step's flight) of the bell.
			const std::optional<BellsGhost> upToTheHold = d.Probe<BellsGhost>([noted] {
				BellsGhost copy = *noted;
				copy.states.erase(std::find(copy.states.begin(), copy.states.end(), 2) + 1, copy.states.end());
				return copy;
			});
			if (!upToTheHold)
				return false;
			const GhostStates& onItsWay = upToTheHold->states;
			EXPECT_EQ(onItsWay.front(), 0) << "the bell's ghost as the player comes into the crypt";
			const bool fromItsWay = onItsWay.size() >= 2 && onItsWay[onItsWay.size() - 2] == 1;
			const bool fromCloseBy = onItsWay.size() >= 2 && onItsWay[onItsWay.size() - 2] == 0 &&
				upToTheHold->heldStraightFrom && *upToTheHold->heldStraightFrom < upToTheHold->possessRange + 10.0f;
			EXPECT_TRUE(fromItsWay || fromCloseBy)
				<< "the bell's ghost's states: " << ::testing::PrintToString(onItsWay) << ", straight from rest at "
				<< upToTheHold->heldStraightFrom.value_or(-1.0f) << " from the bell";
			// What the ringing shows, each seen at some update while it rings:
			// the noise sends the other ghost after it for a few seconds, and
			// every update is looked at until all three have been seen.
			struct Ringing
			{
				bool alarm = false;
				// Every ghost of the crypt, and those seen hidden while the
				// alarm rang.
				std::set<EntityId> ghosts;
				std::set<EntityId> hidden;
				bool drawn = false;
			};
			const fpVector2 at = **bell;
			d.Mark(BellRings);
			auto seen = std::make_shared<Ringing>();
			const Stage ringing{"the bell rings the alarm, every ghost hidden, another ghost drawn to the noise",
				[at, seen] {
					LevelState* level = Level();
					const GhostComponent* ghost = GhostOf("bell");
					if (level == nullptr || ghost == nullptr)
						return false;
					seen->alarm = seen->alarm || level->alarmState.on;
					for (Entity* entity : EntitiesOf("ghost"))
					{
						const GhostComponent* one = Of<GhostComponent>(entity);
						if (one == nullptr)
							continue;
						seen->ghosts.insert(entity->id);
						const VisualEffectComponent* effect = Of<VisualEffectComponent>(entity);
						if (level->alarmState.on && effect != nullptr && effect->invisible)
							seen->hidden.insert(entity->id);
						if (one != ghost && std::isfinite(one->moveTarget.x) && std::fabs(one->moveTarget.x - at.x) < 240.0f &&
							std::fabs(one->moveTarget.y - at.y) < 240.0f)
							seen->drawn = true;
					}
					return seen->alarm && seen->ghosts.size() >= 2 && seen->hidden == seen->ghosts && seen->drawn;
				},
				nullptr};
			if (!d.Reach(ringing))
			{
				ADD_FAILURE() << "while the bell rang: alarm " << seen->alarm << ", ghosts hidden " << seen->hidden.size()
							  << " of " << seen->ghosts.size() << ", another ghost drawn " << seen->drawn;
				return false;
			}
			return StrikeUntil(d, "bell", "the bell struck", [] {
				const PossessComponent* possess = Of<PossessComponent>(FirstOf("bell"));
				return possess != nullptr && possess->ghostReleased && possess->ghost == 0;
			});
		}

		// A bat within the pickaxe's reach, and which swing reaches it: up
		// over the head, or forward to the side it is on. The player's
		// position is at its feet; a bat's bounds reach 20 each way.
		struct Swing
		{
			bool up = false;
			bool right = false;
		};

		std::optional<Swing> BatInReach()
		{
			LevelState* level = Level();
			const Entity* player = level != nullptr ? level->entitySystem.GetComponent<Entity>(level->playerId) : nullptr;
			if (player == nullptr)
				return std::nullopt;
			// Not with the armour close, whose ghost a swing would cast out
			// before the armour is to be struck.
			if (const Entity* armour = FirstOf("armour"); armour != nullptr &&
				std::fabs(armour->position.x - player->position.x) < 200.0f)
				return std::nullopt;
			for (Entity* bat : EntitiesOf("bat"))
			{
				const fpVector2 at = Middle(*bat);
				const float dx = at.x - player->position.x;
				const float dy = at.y - player->position.y;
				if (std::fabs(dx) < 60.0f && dy > -190.0f && dy < -80.0f)
					return Swing{true, dx > 0.0f};
				if (std::fabs(dx) < 150.0f && dy > -110.0f && dy < 0.0f)
					return Swing{false, dx > 0.0f};
			}
			return std::nullopt;
		}

		// Waits that many updates as a careful player does with the roost's
		// bats about: whichever comes within reach is struck, and the
		// player steps back to where it stood. False after a failure.
		bool WaitStrikingBats(ProgramDriver& d, std::int64_t updates, float standX, const std::string& stage)
		{
			bool moved = false;
			for (std::int64_t waited = 0; waited < updates;)
			{
				const std::optional<std::optional<Swing>> bat = d.Probe<std::optional<Swing>>(BatInReach);
				if (!bat)
					return false;
				++waited;
				if (!*bat)
				{
					if (!d.WaitUpdates(2))
						return false;
					waited += 2;
					continue;
				}
				// Facing the bat is a tap towards it, a step or so.
				const bool turned = (*bat)->up || d.PressPad((*bat)->right ? "move_right" : "move_left");
				const bool swung = turned && ((*bat)->up
						? d.HoldPad("move_up", true) && d.PressPad("tool_pickaxe") && d.HoldPad("move_up", false)
						: d.PressPad("tool_pickaxe"));
				if (!swung || !d.WaitUpdates(12))
					return false;
				waited += 20;
				moved = moved || !(*bat)->up;
			}
			return !moved || StepTo(d, standX, stage, 40.0f);
		}

		// The armour's first leap, looked at every update from the arrival in
		// the crypt on: its ghost may take it over and bring it down while
		// the player is still at the bell, and a leap missed then never comes
		// again from the floor. Its rise is held from the step after the one
		// its limit is set in.
		// Its ghost is kept too: a swing at a bat, or a bat, may catch the
		// armour in a leap, which shakes the ghost off before the player
		// means to.
		struct ArmoursLeap
		{
			float fastestRise = 0.0f;
			float limit = 0.0f;
			int held = 0;
			bool leapt = false;
			EntityId ghost = 0;
			bool released = false;
			bool hurt = false;
			// What struck it first: "player" or the attacker's definition.
			std::string struckBy;
		};

		void NoteTheArmoursLeap(ArmoursLeap& leap)
		{
			Entity* entity = FirstOf("armour");
			const MovementComponent* movement = Of<MovementComponent>(entity);
			const PhysicsComponent* physics = Of<PhysicsComponent>(entity);
			if (const PossessComponent* possess = Of<PossessComponent>(entity))
			{
				if (possess->ghost != 0)
					leap.ghost = possess->ghost;
				leap.released = possess->ghostReleased;
			}
			if (const HealthComponent* health = Of<HealthComponent>(entity);
				health && health->definition && !leap.hurt && health->health < health->definition->health)
			{
				leap.hurt = true;
				LevelState* level = Level();
				const Entity* attacker =
					level != nullptr ? level->entitySystem.GetComponent<Entity>(health->lastAttacker) : nullptr;
				leap.struckBy = attacker == nullptr ? "something gone"
					: health->lastAttacker == level->playerId ? "player"
					: attacker->definition != nullptr     ? attacker->definition->name.ToStdString()
														  : "something";
			}
			if (leap.leapt || movement == nullptr || physics == nullptr)
				return;
			if (movement->jumpVelocityLimit < MovementComponent::NoJumpVelocityLimit)
				leap.limit = movement->jumpVelocityLimit;
			if (leap.limit > 0.0f && ++leap.held > 1)
				leap.fastestRise = std::max(leap.fastestRise, -physics->motion.velocity.y);
			leap.leapt = leap.limit > 0.0f && physics->motion.velocity.y > 0.0f;
		}

		// The armour's ghost takes it over once the alarm is quiet: it leaps
		// down at the player below with its rise held back; struck, its ghost
		// lets go.
		bool MeetTheArmour(ProgramDriver& d, const std::shared_ptr<ArmoursLeap>& leap)
		{
			const std::optional<std::optional<fpVector2>> armour = d.Probe<std::optional<fpVector2>>([] {
				const Entity* entity = FirstOf("armour");
				return entity ? std::optional<fpVector2>(Middle(*entity)) : std::nullopt;
			});
			if (!armour || !*armour)
			{
				d.Fail("the armour", "no armour in the crypt");
				return false;
			}
			const float below = (*armour)->x - 240.0f;
			if (!StepTo(d, below, "below the armour", 40.0f))
				return false;
			const std::string leaping = "the armour leaps at the player, held back";
			std::optional<ArmoursLeap> seen;
			for (int look = 0; look < 600; ++look)
			{
				seen = d.Probe<ArmoursLeap>([leap] { return *leap; });
				if (!seen || seen->leapt || !WaitStrikingBats(d, 15, below, "back below the armour"))
					break;
			}
			if (!seen)
				return false;
			if (!seen->leapt)
			{
				if (!d.Failed())
					d.Fail(leaping, "it never leapt at the player waiting below");
				return false;
			}
			d.Mark(leaping);
			const float fastestRise = seen->fastestRise;
			const float limit = seen->limit;
			EXPECT_LE(fastestRise, limit + 1.0f) << "the armour's rise over its limit";
			// Its leaps go straight up and land it back on its shelf, out of
			// the pickaxe's reach; only now and then does one bring it down.
			// The player waits where it stands, for up to four minutes of
			// the game's time: once on the floor, the armour stays there.
			const auto onTheFloor = [] {
				Entity* entity = FirstOf("armour");
				const MovementComponent* movement = Of<MovementComponent>(entity);
				return movement != nullptr && movement->onGround && entity->position.y > FloorY - 60.0f;
			};
			bool down = false;
			for (int look = 0; look < 960 && !down; ++look)
			{
				const std::optional<bool> now = d.Probe<bool>(onTheFloor);
				if (!now || (!*now && !WaitStrikingBats(d, 15, below, "back below the armour")))
					return false;
				down = *now;
			}
			if (!down)
			{
				d.Fail("the armour down on the floor", "it stays on its shelf");
				return false;
			}
			d.Mark("the armour down on the floor");
			const std::optional<ArmoursLeap> now = d.Probe<ArmoursLeap>([leap] { return *leap; });
			const std::optional<EntityId> ghost = d.Probe<EntityId>([] {
				const PossessComponent* possess = Of<PossessComponent>(FirstOf("armour"));
				return possess != nullptr ? possess->ghost : EntityId(0);
			});
			if (!ghost || !now)
				return false;
			const auto letGo = [](EntityId id) {
				LevelState* level = Level();
				const GhostComponent* loose = level ? level->entitySystem.GetComponent<GhostComponent>(id) : nullptr;
				return loose != nullptr && loose->possessTarget == 0;
			};
			if (*ghost == 0)
			{
				// Struck already as it came down, by a swing at a bat or by
				// a bat: its ghost must have let go all the same.
				if (!now->released || !now->hurt || now->ghost == 0)
				{
					d.Fail("the armour's ghost", "the armour has none before it is struck");
					return false;
				}
				std::cout << "the armour was struck before it came to rest, by "
						  << (now->struckBy == "player" ? "the player's swing at a bat" : now->struckBy) << "\n";
				return d.Reach({"the armour's ghost let go", [id = now->ghost, letGo] { return letGo(id); }, nullptr});
			}
			return StrikeUntil(d, "armour", "the armour struck", [id = *ghost, letGo] { return letGo(id); });
		}

		// The share of the window in the colour's hue.
		double HueShare(const Screenshot& shot, float r, float g, float b)
		{
			return TileHueShare(shot, {ToHsv(r / 255.0f, g / 255.0f, b / 255.0f)});
		}

		// What the crypt's water looks like on the screen: at least that share
		// of the window in its hue, which nothing else in the crypt has.
		std::string WaterInView(const Screenshot& shot, const std::string& what, double least)
		{
			const double share = HueShare(shot, 48.0f, 104.0f, 190.0f);
			ProgramDriver::Note(what + ": the water's hue covers " + std::to_string(share) + " of the view");
			return share >= least ? std::string() : what + ": the water's hue covers " + std::to_string(share);
		}
		// The gallery's flood fills much of the view; the pool is three tiles
		// of the view's hundred and more, partly dark and partly behind the
		// player standing in it. The flood's share lies well above what the
		// pool's picture shows (about 0.045 against 0.015), so that a
		// picture of the pool does not pass for one of the flood.
		constexpr double FloodShare = 0.025;
		constexpr double PoolShare = 0.003;

		// The water's verdict on a picture.
		void ExpectTheWater(const std::string& verdict, const std::string& what) { EXPECT_EQ(verdict, "") << what; }

		// A stage whose picture is judged by the water's hue without holding
		// the stage up: the verdict is kept for ExpectTheWater.
		Stage WithTheWater(const std::string& name, std::function<bool()> reached, const std::string& what,
			double least, std::shared_ptr<std::string> verdict)
		{
			return Stage{name, std::move(reached), [what, least, verdict](const Screenshot& shot) {
							 *verdict = WaterInView(shot, what, least);
							 return std::string();
						 }};
		}

		// The foreground flood's entity; null while there is none.
		Entity* Flood() { return FirstOf("crypt_flood_water"); }

		bool AnyLiquidFlowing()
		{
			SimulatorCollection* simulators = Simulators();
			return simulators != nullptr && simulators->GetLiquidSimulator().IsAnyLiquidFlowing();
		}

		// The drips' effect centred on the view while they fall.
		std::string DripsAtTheViewCentre()
		{
			LevelState* level = Level();
			const ScreenParticleEffectComponent* drips = Of<ScreenParticleEffectComponent>(FirstOf("crypt_drips"));
			if (level == nullptr || drips == nullptr || !drips->active || !drips->effect)
				return "the drips are not falling";
			const fpRect view = level->camera.visibleWorldRect;
			const fpVector2 centre{view.x + view.width / 2.0f, view.y + view.height / 2.0f};
			const fpVector2 at = drips->effect->GetPosition();
			if (std::fabs(at.x - centre.x) > 2.0f || std::fabs(at.y - centre.y) > 2.0f)
				return "the drips stand at " + std::to_string(at.x) + "," + std::to_string(at.y) + ", the view's centre at " +
					std::to_string(centre.x) + "," + std::to_string(centre.y);
			return std::string();
		}

		bool InWater()
		{
			LevelState* level = Level();
			Entity* player = level != nullptr ? level->entitySystem.GetComponent<Entity>(level->playerId) : nullptr;
			const PhysicsComponent* body = Of<PhysicsComponent>(player);
			return body != nullptr && body->liquid != 0;
		}

		// Up a flight of stairs until the player's middle is past x, as a
		// player climbs them: the way held, and where the feet stop, a jump
		// held for its full height on land; in water, where a stroke lifts
		// the body only a little, strokes one after another.
		bool ClimbTo(ProgramDriver& d, float x, const std::string& stage)
		{
			const std::optional<std::optional<fpVector2>> start = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
			if (!start || !*start)
			{
				d.Fail(stage, "no player");
				return false;
			}
			const bool right = (*start)->x < x;
			const std::string way = right ? "move_right" : "move_left";
			if (!d.HoldPad(way, true))
				return false;
			float last = (*start)->x;
			for (int look = 0; look < 400; ++look)
			{
				if (!d.WaitUpdates(4))
					return false;
				const std::optional<std::optional<fpVector2>> now = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				const std::optional<bool> swimming = d.Probe<bool>(InWater);
				if (!now || !*now || !swimming)
					break;
				if (right ? (*now)->x >= x : (*now)->x <= x)
					return d.HoldPad(way, false);
				const bool stuck = std::fabs((*now)->x - last) < 2.0f;
				last = (*now)->x;
				if (*swimming ? !d.PressPad("jump")
							  : stuck && (!d.HoldPad("jump", true) || !d.WaitUpdates(15) || !d.HoldPad("jump", false)))
					return false;
			}
			const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
			d.HoldPad(way, false);
			d.Fail(stage,
				"the player did not climb to x " + std::to_string(x) +
					(at && *at ? " from " + std::to_string((*at)->x) + ", " + std::to_string((*at)->y) : std::string()) +
					"; " + d.Probe<std::string>(WhatHoldsThePlayer).value_or("ended"));
			return false;
		}

		// What happened to the player and the water in the gallery, every
		// update looked at: the sluice's drain is known to have begun however
		// briefly the script glanced away, and a failure tells how the
		// player fared (its hits, its falls into the water). Main thread
		// only, as the watch and the probes run.
		struct GalleryDiary
		{
			std::int64_t update = 0;
			float health = -1.0f;
			bool swimming = false;
			bool atTheTop = false;
			// The flood at its top, then flowing again with the drips off.
			bool drainBegun = false;
			std::deque<std::string> lines;

			void Write(const std::string& line)
			{
				lines.push_back("update " + std::to_string(update) + ": " + line);
				if (lines.size() > 60)
					lines.pop_front();
			}

			void Note()
			{
				++update;
				LevelState* level = Level();
				if (level == nullptr || !PlayingIn(ChapelCrypt))
					return;
				Entity* player = level->entitySystem.GetComponent<Entity>(level->playerId);
				const HealthComponent* life = Of<HealthComponent>(player);
				const PhysicsComponent* body = Of<PhysicsComponent>(player);
				if (player == nullptr || life == nullptr || body == nullptr)
					return;
				const Entity* flood = Flood();
				const float top = flood != nullptr ? flood->position.y + flood->bounds.y : -1.0f;
				const ScreenParticleEffectComponent* drips = Of<ScreenParticleEffectComponent>(FirstOf("crypt_drips"));
				const bool dripping = drips != nullptr && drips->active;
				const std::string where = "the player at " + std::to_string(int(player->position.x)) + "," +
					std::to_string(int(player->position.y)) + ", the flood's top at " + std::to_string(int(top)) +
					(dripping ? ", dripping" : "");
				if (life->health != health)
					Write("health " + std::to_string(life->health) + ", " + where);
				health = life->health;
				if ((body->liquid != 0) != swimming)
					Write(std::string(body->liquid != 0 ? "into" : "out of") + " the water, " + where);
				swimming = body->liquid != 0;
				if (!atTheTop && flood != nullptr && std::fabs(top - FloodTopY) < 1.0f)
					Write("the flood at its top, " + where);
				atTheTop = atTheTop || (flood != nullptr && std::fabs(top - FloodTopY) < 1.0f);
				if (atTheTop && !drainBegun && flood != nullptr && AnyLiquidFlowing() && !dripping)
				{
					drainBegun = true;
					Write("the drain begins, " + where);
				}
				if (update % 120 == 0)
					Write(where);
			}
		};

		// Into the gallery: the flood rises to its top at its speed while
		// the drips fall, the player climbing ahead of it; then up to the
		// sluice, which drains it and stops the drips.
		bool FloodAndDrainTheGallery(ProgramDriver& d)
		{
			auto diary = std::make_shared<GalleryDiary>();
			const std::shared_ptr<const void> keeping = d.Watch([diary] { diary->Note(); });
			const auto tell = [&d, diary](const std::string& what) {
				const std::optional<std::deque<std::string>> lines =
					d.Probe<std::deque<std::string>>([diary] { return diary->lines; });
				std::string told;
				for (const std::string& line : lines.value_or(std::deque<std::string>{}))
					told += "\n  " + line;
				ADD_FAILURE() << what << "; in the gallery:" << told;
				return false;
			};
			if (!StepTo(d, GalleryX, "into the gallery", 40.0f))
				return false;
			const auto rose = std::make_shared<std::string>();
			const Stage rising = WithTheWater("the gallery floods",
				[] { return Flood() != nullptr && AnyLiquidFlowing() && DripsAtTheViewCentre().empty(); }, "the rising flood",
				FloodShare, rose);
			if (!d.Reach(rising))
				return false;
			ExpectTheWater(*rose, "the rising flood");
			if (!d.ExpectUnlikeTheStageBefore(rising.name,
					[](const Screenshot& shot) { return WaterInView(shot, "the rising flood", FloodShare); }))
				return false;
			const auto began = std::chrono::steady_clock::now();
			// The flood began to rise a little before it was seen rising: its
			// way left from where it is now.
			const std::optional<float> from = d.Probe<float>([] {
				const Entity* flood = Flood();
				return flood != nullptr ? flood->position.y + flood->bounds.y : FloodStartY;
			});
			if (!from)
				return false;
			// Short of the landing: the sluice's walk-in area on it would
			// drain the flood before it has risen.
			if (!ClimbTo(d, BelowTheLandingX - 40.0f, "up the gallery's stairs, out of the flood") ||
				!StepTo(d, BelowTheLandingX, "up the gallery's stairs", 40.0f))
				return false;
			// The flood's top as it rises, for the failure to tell.
			float top = 0.0f;
			bool atTheTop = false;
			for (int update = 0; update < 1800 && !atTheTop; ++update)
			{
				const std::optional<float> now = d.Probe<float>([] {
					const Entity* flood = Flood();
					return flood != nullptr ? flood->position.y + flood->bounds.y : -1.0f;
				});
				if (!now)
					return false;
				top = *now;
				atTheTop = std::fabs(top - FloodTopY) < 1.0f;
			}
			if (!atTheTop)
			{
				d.Fail("the flood at its top", "its top stays at " + std::to_string(top));
				return false;
			}
			// Wall time runs at least as fast as the game's, and the driver
			// reads a little behind it.
			const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
			EXPECT_GE(took, (*from - FloodTopY) / FloodSpeed - 0.25) << "the flood rose faster than its speed";
			const std::optional<bool> flowing = d.Probe<bool>(AnyLiquidFlowing);
			EXPECT_EQ(flowing, std::optional<bool>(false)) << "the flood at rest at its top still flows";
			// The drips follow the view a step behind: once it stands still they
			// are at its centre.
			if (!d.Reach({"the drips at the view's centre while the gallery is flooded",
					[] { return DripsAtTheViewCentre().empty(); }, nullptr}))
				return false;

			// Up onto the landing and on to the sluice, whose walk-in area
			// drains the flood as soon as the player touches it: the diary
			// notes that, however the player goes on, jumping past it or
			// sliding off the landing's far side. A bat's hit may knock the
			// player off the landing into the water first: it climbs again.
			const auto drainBegun = [&d, diary] { return d.Probe<bool>([diary] { return diary->drainBegun; }); };
			for (int climb = 0; climb < 4; ++climb)
			{
				const std::optional<bool> begun = drainBegun();
				if (!begun)
					return false;
				if (*begun)
					break;
				if (!ClimbTo(d, SluiceX - 80.0f, "out of the flood onto the landing, up to the sluice"))
					return tell("on the way to the sluice");
				if (!d.WaitUpdates(30))
					return false;
			}
			const Stage draining{"the sluice drains the gallery", [diary] { return diary->drainBegun; }, nullptr};
			const Stage drained{"the gallery drained, the drips gone", [] {
									const Entity* flood = Flood();
									const ScreenParticleEffectComponent* drips =
										Of<ScreenParticleEffectComponent>(FirstOf("crypt_drips"));
									return flood != nullptr && flood->bounds.height < 1.0f && !AnyLiquidFlowing() &&
										drips != nullptr && !drips->effect;
								},
				nullptr};
			if (!d.Reach(draining) || !d.Reach(drained))
				return tell("the sluice did not drain the gallery");
			return true;
		}
	}

	std::vector<Hsv> CryptTileColours(const ProgramDriver& driver) { return LevelTileColours(driver, ChapelCrypt); }

	bool CrossTheCrypt(ProgramDriver& d, const std::string& hub, const std::vector<Hsv>& cryptTiles)
	{
		// From the first update in the crypt on.
		auto bellsGhost = std::make_shared<BellsGhost>();
		auto armoursLeap = std::make_shared<ArmoursLeap>();
		const std::shared_ptr<const void> watching = d.Watch([bellsGhost, armoursLeap, &d] {
			NoteTheBellsGhost(*bellsGhost, d);
			NoteTheArmoursLeap(*armoursLeap);
		});
		if (!ThroughTheDoor(d, hub, HubDoor))
			return false;
		const Stage inside{InTheCrypt, [] { return PlayingIn(ChapelCrypt); },
			[cryptTiles](const Screenshot& shot) {
				// The crypt is dark: only what the lamp lights shows its hue,
				// a share the hub's tiles, of another hue, never give.
				const double share = TileHueShare(shot, cryptTiles);
				return share >= DarkTileShare ? std::string()
										  : "the crypt's tiles cover " + std::to_string(share) + " of the view";
			}};
		if (!d.Reach(inside) || !d.ExpectUnlikeTheStageBefore(inside.name, inside.look))
			return false;
		const Stage reached{"the chapel reached",
			[] {
				const Ingame* game = PlayingGame();
				return game != nullptr && game->GetPersistent() != nullptr &&
					game->GetPersistent()->questState.IsObjectiveComplete(
						InternString("quest_chapel"), InternString("reach_chapel"));
			},
			nullptr};
		if (!d.Reach(reached))
			return false;
		// A new player looks round the dark crypt a while before going on:
		// long enough, too, for the crypt's music to be heard on its own
		// before the bell's alarm music joins it.
		if (const std::optional<std::int64_t> arrived = d.WaveAt(InTheCrypt);
			!arrived || !d.WaitForRecording(*arrived + CryptLookFrames, "the crypt's music"))
			return false;
		if (!MeetAnAcolyte(d) || !WatchTheBats(d) || !RingAndSilenceTheBell(d, bellsGhost) || !MeetTheArmour(d, armoursLeap))
			return false;
		// The crypt's music from the arrival, the alarm's from the ringing;
		// the roost's first bats within seconds of the arrival, the ghosts'
		// possessions between it and the ringing. Each stretch is short: the
		// matcher's search takes a while for each second of the recording.
		const std::optional<std::int64_t> arrived = d.WaveAt(InTheCrypt);
		// The ringing from the ghost's first hold, when the watch saw it:
		// the mark after the walk to the bell comes late when it took hold
		// before the player got there, the alarm's music played and gone.
		const std::optional<std::optional<std::int64_t>> held =
			d.Probe<std::optional<std::int64_t>>([bellsGhost] { return bellsGhost->heldAt; });
		std::optional<std::int64_t> rung = d.WaveAt(BellRings);
		if (rung && held && *held)
			rung = std::min(*rung, **held);
		if (!arrived || !rung)
		{
			d.Fail("the crypt's sounds", "the arrival or the ringing was not marked");
			return false;
		}
		constexpr std::int64_t Second = ProgramDriver::WaveRate;
		// The crypt's music anywhere up to the ringing, from which on the
		// alarm's music plays over it: the bats' and the ghosts' cues and
		// the hub's music fading out cover parts of it. The alarm's music
		// fades in over the crypt's: it is looked for over the alarm's
		// shortest ringing, eight seconds of the game's time.
		if (!d.ExpectSound(*arrived, "music_chapel", *rung) || !d.ExpectSound(*rung, "music_alarm", *rung + 8 * Second) ||
			!d.ExpectSound(*arrived, "bat_spawn", *arrived + 10 * Second) ||
			!d.ExpectSound(*arrived, "ghost_possess", *rung + Second))
			return false;
		// Through the pool: the player's body meets its water.
		if (!StepTo(d, PoolX, "into the pool", 40.0f))
			return false;
		const auto pool = std::make_shared<std::string>();
		const Stage wet = WithTheWater("the player in the pool",
			[] {
				const PhysicsComponent* body = Of<PhysicsComponent>(
					Level() != nullptr ? Level()->entitySystem.GetComponent<Entity>(Level()->playerId) : nullptr);
				for (Entity* water : EntitiesOf("crypt_water"))
					if (body != nullptr && body->liquid == water->id)
						return true;
				return false;
			},
			"the pool", PoolShare, pool);
		if (!d.Reach(wet))
			return false;
		ExpectTheWater(*pool, "the pool");
		if (!d.ExpectUnlikeTheStageBefore(
				wet.name, [](const Screenshot& shot) { return WaterInView(shot, "the pool", PoolShare); }))
			return false;
		if (!StepTo(d, PastThePoolX, "out of the pool", 40.0f))
			return false;
		// The shaft shuts the roost.
		if (!StepTo(d, ShaftX, "under the shaft", 40.0f))
			return false;
		const Stage shut{"the roost shut", [] {
							 const SpawnerComponent* roost = Of<SpawnerComponent>(FirstOf("bat_roost"));
							 return roost != nullptr && !roost->active;
						 },
			nullptr};
		if (!d.Reach(shut))
			return false;
		const auto batIds = [] {
			std::vector<EntityId> ids;
			for (const Entity* bat : EntitiesOf("bat"))
				ids.push_back(bat->id);
			return ids;
		};
		const std::optional<std::vector<EntityId>> batsAtTheShutting = d.Probe<std::vector<EntityId>>(batIds);
		if (!batsAtTheShutting || !FloodAndDrainTheGallery(d))
			return false;
		const std::optional<GraphDoor> door = FindGraphDoor(ChapelCrypt, FarDoor);
		if (!door)
		{
			d.Fail("the crypt's far door", "the level graph has no door " + std::string(FarDoor));
			return false;
		}
		const std::optional<std::vector<EntityId>> batsAtTheDoor = d.Probe<std::vector<EntityId>>(batIds);
		if (!batsAtTheDoor)
			return false;
		for (const EntityId bat : *batsAtTheDoor)
			EXPECT_NE(std::find(batsAtTheShutting->begin(), batsAtTheShutting->end(), bat), batsAtTheShutting->end())
				<< "a bat out of the roost after it was shut";
		if (!StepTo(d, door->at.x, "down to the far door", 40.0f) || !ThroughTheDoor(d, ChapelCrypt, FarDoor))
			return false;
		return d.Reach({"in the chapel's hall", [] { return PlayingIn(ChapelArena); }, nullptr});
	}

	namespace
	{
		// Back in the crypt: the bell without its ghost, the roost shut; past
		// the gallery's entry the water stays out. False after a failure.
		bool SeeTheCryptAsItWasLeft(ProgramDriver& d, const std::string& how)
		{
			const Stage asLeft{"the crypt as it was left, " + how, [] {
								   if (!PlayingIn(ChapelCrypt))
									   return false;
								   const PossessComponent* bell = Of<PossessComponent>(FirstOf("bell"));
								   const SpawnerComponent* roost = Of<SpawnerComponent>(FirstOf("bat_roost"));
								   return bell != nullptr && bell->ghostReleased && GhostOf("bell") == nullptr &&
									   roost != nullptr && !roost->active;
							   },
				nullptr};
			if (!d.Reach(asLeft) || !StepTo(d, GalleryX, "into the gallery, " + how, 40.0f) || !d.WaitUpdates(60))
				return false;
			const std::optional<bool> dry = d.Probe<bool>([] {
				const Entity* flood = Flood();
				return (flood == nullptr || flood->bounds.height < 1.0f) && !AnyLiquidFlowing();
			});
			EXPECT_EQ(dry, std::optional<bool>(true)) << "the gallery floods again once drained, " << how;
			return dry.has_value();
		}

		bool HomeThroughTheCrypt(ProgramDriver& d, const std::string& hub)
		{
			const std::optional<GraphDoor> home = FindGraphDoor(ChapelCrypt, CryptHome);
			if (!home)
			{
				d.Fail("the crypt's door home", "the level graph has no door " + std::string(CryptHome));
				return false;
			}
			// The hub's save on entering is heard from the door on.
			return StepTo(d, home->at.x, "back along the crypt", 40.0f) && ListenForTheSave(d) &&
				ThroughTheDoor(d, ChapelCrypt, CryptHome) &&
				d.Reach({"home in " + hub + " from the crypt", [hub] { return PlayingIn(hub); }, nullptr});
		}
	}

	bool BackThroughTheCrypt(ProgramDriver& d, const std::string& hub)
	{
		if (!ThroughTheDoor(d, ChapelArena, HallDoor) || !SeeTheCryptAsItWasLeft(d, "back from the hall"))
			return false;
		// The tube by the way in is passed on the way home: locked until it
		// is used, then among the map's tubes.
		EXPECT_FALSE(d.Probe<bool>([] { return TubeUnlocked(CryptTube); }).value_or(true))
			<< CryptTube << " unlocked before it was used";
		return AtTheTube(d, CryptTube) && HomeThroughTheCrypt(d, hub);
	}

	bool IntoTheCryptAndBack(ProgramDriver& d, const std::string& hub)
	{
		return ThroughTheDoor(d, hub, HubDoor) && SeeTheCryptAsItWasLeft(d, "back from " + hub) &&
			HomeThroughTheCrypt(d, hub);
	}
}
