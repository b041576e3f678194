#include "ChapelStages.h"

#include "CaveStages.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/RoamingComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/GhostComponent.h"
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
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/World/Level/LevelState.h"
#include "Support/FrontEndStates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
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
		const char* const CryptHome = "from_town";
		// The gallery's way in, the step below its landing, the landing with
		// the sluice, and the flood's top, from the crypt's patch.
		constexpr float GalleryX = 3840.0f;
		constexpr float BelowTheLandingX = 4380.0f;
		constexpr float SluiceX = 4700.0f;
		constexpr float FloodTopY = 720.0f;
		constexpr float FloodStartY = 1200.0f;
		constexpr float FloodSpeed = 60.0f;
		constexpr float PoolX = 2820.0f;
		constexpr float PastThePoolX = 3120.0f;
		constexpr float ShaftX = 3300.0f;
		constexpr double DarkTileShare = 0.004;

		LevelState* Level()
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetGame() != nullptr ? &game->GetGame()->GetWorld().levelState : nullptr;
		}

		SimulatorCollection* Simulators()
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetGame() != nullptr ? &game->GetGame()->GetSimulators() : nullptr;
		}

		// The entities of a definition, in the table's order.
		std::vector<Entity*> EntitiesOf(const char* definition)
		{
			std::vector<Entity*> found;
			LevelState* level = Level();
			if (level == nullptr)
				return found;
			const ComponentListHandle all = level->entitySystem.GetAll<Entity>();
			for (const ComponentList::Entry& entry : *all)
			{
				Entity& entity = entry.Get<Entity>();
				if (entity.definition != nullptr && entity.definition->name.Equals(definition) && entity.removalCause == 0)
					found.push_back(&entity);
			}
			return found;
		}

		Entity* FirstOf(const char* definition)
		{
			const std::vector<Entity*> all = EntitiesOf(definition);
			return all.empty() ? nullptr : all.front();
		}

		fpVector2 Middle(const Entity& entity) { return entity.position + entity.bounds.Center(); }

		template<class T>
		T* Of(Entity* entity)
		{
			return entity != nullptr ? entity->GetComponentIfPresent<T>() : nullptr;
		}

		// The ghost of a possessable object; null when it has none.
		GhostComponent* GhostOf(const char* object)
		{
			LevelState* level = Level();
			const PossessComponent* possess = Of<PossessComponent>(FirstOf(object));
			if (level == nullptr || possess == nullptr || possess->ghost == 0)
				return nullptr;
			return level->entitySystem.GetComponent<GhostComponent>(possess->ghost);
		}

		// Steps towards the object, facing it, and swings the pickaxe until
		// `done` holds; false after a failure.
		bool StrikeUntil(ProgramDriver& d, const char* object, const std::string& stage, const std::function<bool()>& done)
		{
			for (int attempt = 0; attempt < 80; ++attempt)
			{
				const std::optional<bool> over = d.Probe<bool>(done);
				if (!over)
					return false;
				if (*over)
					return true;
				const std::optional<std::optional<fpVector2>> target = d.Probe<std::optional<fpVector2>>([object] {
					const Entity* entity = FirstOf(object);
					return entity ? std::optional<fpVector2>(Middle(*entity)) : std::nullopt;
				});
				const std::optional<std::optional<fpVector2>> player = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!target || !player || !*player)
					return false;
				if (!*target)
				{
					d.Fail(stage, std::string("no ") + object + " in the level");
					return false;
				}
				const float dx = (*target)->x - (*player)->x;
				const std::string way = dx < 0.0f ? "move_left" : "move_right";
				// A swing reaches what stands a little in front, not overhead.
				if (std::fabs(dx) > 100.0f || std::fabs(dx) < 40.0f)
				{
					if (!StepTo(d, (*target)->x - (dx < 0.0f ? -70.0f : 70.0f), stage + ": up to the " + object, 15.0f))
						return false;
					continue;
				}
				if (!d.PressPad(way) || !d.PressPad("tool_pickaxe") || !d.WaitUpdates(20))
					return false;
			}
			d.Fail(stage, std::string("the ") + object + " struck 80 times without effect");
			return false;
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
			for (int update = 0; update < 300 && samples.size() < 40; ++update)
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
					samples.push_back(*read->second);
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
		bool RingAndSilenceTheBell(ProgramDriver& d, std::vector<std::int32_t> states)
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
			// Up to the bell a step at a time, its ghost's state noted between
			// the steps: it waits a moment before it flies in.
			const auto note = [&states, &d] {
				const std::optional<std::int32_t> state = d.Probe<std::int32_t>([] {
					const GhostComponent* ghost = GhostOf("bell");
					return ghost != nullptr ? ghost->possessState : -1;
				});
				if (state && *state >= 0 && (states.empty() || states.back() != *state))
					states.push_back(*state);
				return state.has_value();
			};
			const float stand = (*bell)->x - 70.0f;
			if (!note() || !d.HoldPad("move_right", true))
				return false;
			for (int update = 0; update < 600; ++update)
			{
				const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!at || !*at || !note())
					return false;
				if ((*at)->x >= stand)
					break;
			}
			if (!d.HoldPad("move_right", false))
				return false;
			const Stage possessed{"the bell's ghost takes hold of it", [&states] {
									  const GhostComponent* ghost = GhostOf("bell");
									  if (ghost == nullptr)
										  return false;
									  if (states.empty() || states.back() != ghost->possessState)
										  states.push_back(ghost->possessState);
									  return ghost->possessState == 2;
								  },
				nullptr};
			if (!d.Reach(possessed))
				return false;
			EXPECT_THAT(states, ::testing::IsSupersetOf({0, 1, 2})) << "the bell's ghost's states";
			EXPECT_TRUE(std::is_sorted(states.begin(), states.end())) << ::testing::PrintToString(states);
			// What the ringing shows, each seen at some update while it rings.
			struct Ringing
			{
				bool alarm = false;
				bool hidden = false;
				bool drawn = false;
			};
			const fpVector2 at = **bell;
			d.Mark("the bell rings");
			Ringing seen;
			for (int update = 0; update < 600 && !(seen.alarm && seen.hidden && seen.drawn); ++update)
			{
				const std::optional<Ringing> now = d.Probe<Ringing>([at] {
					Ringing ringing;
					LevelState* level = Level();
					const GhostComponent* ghost = GhostOf("bell");
					if (level == nullptr || ghost == nullptr)
						return ringing;
					ringing.alarm = level->alarmState.on;
					const VisualEffectComponent* effect = Of<VisualEffectComponent>(ghost->owner);
					ringing.hidden = effect != nullptr && effect->invisible;
					for (Entity* entity : EntitiesOf("ghost"))
						if (const GhostComponent* other = Of<GhostComponent>(entity);
							other && other != ghost && std::isfinite(other->moveTarget.x) &&
							std::fabs(other->moveTarget.x - at.x) < 240.0f && std::fabs(other->moveTarget.y - at.y) < 240.0f)
							ringing.drawn = true;
					return ringing;
				});
				if (!now)
					return false;
				seen.alarm = seen.alarm || now->alarm;
				seen.hidden = seen.hidden || now->hidden;
				seen.drawn = seen.drawn || now->drawn;
			}
			EXPECT_TRUE(seen.alarm) << "the possessed bell rings no alarm";
			EXPECT_TRUE(seen.hidden) << "the bell's ghost shows while the alarm rings";
			EXPECT_TRUE(seen.drawn) << "no other ghost goes after the bell's noise";
			return StrikeUntil(d, "bell", "the bell struck", [] {
				const PossessComponent* possess = Of<PossessComponent>(FirstOf("bell"));
				return possess != nullptr && possess->ghostReleased && possess->ghost == 0;
			});
		}

		// The armour's ghost takes it over once the alarm is quiet: it leaps
		// down at the player below with its rise held back; struck, its ghost
		// lets go.
		bool MeetTheArmour(ProgramDriver& d)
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
			if (!StepTo(d, (*armour)->x - 240.0f, "below the armour", 40.0f))
				return false;
			float fastestRise = 0.0f;
			float limit = 0.0f;
			// The limit holds from the step after the one it is set in.
			int held = 0;
			const Stage leapt{"the armour leaps at the player, held back", [&fastestRise, &limit, &held] {
								  Entity* entity = FirstOf("armour");
								  const MovementComponent* movement = Of<MovementComponent>(entity);
								  const PhysicsComponent* physics = Of<PhysicsComponent>(entity);
								  if (movement == nullptr || physics == nullptr)
									  return false;
								  if (movement->jumpVelocityLimit < MovementComponent::NoJumpVelocityLimit)
									  limit = movement->jumpVelocityLimit;
								  if (limit > 0.0f && ++held > 1)
									  fastestRise = std::max(fastestRise, -physics->motion.velocity.y);
								  return limit > 0.0f && physics->motion.velocity.y > 0.0f;
							  },
				nullptr};
			if (!d.Reach(leapt))
				return false;
			EXPECT_LE(fastestRise, limit + 1.0f) << "the armour's rise over its limit";
			const std::optional<EntityId> ghost = d.Probe<EntityId>([] {
				const PossessComponent* possess = Of<PossessComponent>(FirstOf("armour"));
				return possess != nullptr ? possess->ghost : EntityId(0);
			});
			if (!ghost || *ghost == 0)
			{
				d.Fail("the armour's ghost", "the armour has none before it is struck");
				return false;
			}
			return StrikeUntil(d, "armour", "the armour struck", [id = *ghost] {
				LevelState* level = Level();
				const GhostComponent* loose = level ? level->entitySystem.GetComponent<GhostComponent>(id) : nullptr;
				return loose != nullptr && loose->possessTarget == 0;
			});
		}

		// The share of the window in the colour's hue.
		double HueShare(const Screenshot& shot, float r, float g, float b)
		{
			return TileHueShare(shot, {ToHsv(r / 255.0f, g / 255.0f, b / 255.0f)});
		}

		// What the crypt's water looks like on the screen.
		std::string WaterInView(const Screenshot& shot, const std::string& what)
		{
			const double share = HueShare(shot, 48.0f, 104.0f, 190.0f);
			return share >= 0.01 ? std::string() : what + ": the water's hue covers " + std::to_string(share);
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

		// Into the gallery: the flood rises to its top at its speed while
		// the drips fall, the player climbing ahead of it; then up to the
		// sluice, which drains it and stops the drips.
		bool FloodAndDrainTheGallery(ProgramDriver& d)
		{
			if (!StepTo(d, GalleryX, "into the gallery", 40.0f))
				return false;
			const Stage rising{"the gallery floods",
				[] { return Flood() != nullptr && AnyLiquidFlowing() && DripsAtTheViewCentre().empty(); }, nullptr};
			if (!d.Reach(rising))
				return false;
			EXPECT_EQ(WaterInView(d.LastScreenshot(), "the rising flood"), "");
			const auto began = std::chrono::steady_clock::now();
			if (!StepTo(d, BelowTheLandingX, "up the gallery's stairs", 40.0f))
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
			EXPECT_GE(took, (FloodStartY - FloodTopY) / FloodSpeed - 1.0) << "the flood rose faster than its speed";
			const std::optional<bool> flowing = d.Probe<bool>(AnyLiquidFlowing);
			EXPECT_EQ(flowing, std::optional<bool>(false)) << "the flood at rest at its top still flows";
			const std::optional<std::string> drips = d.Probe<std::string>(DripsAtTheViewCentre);
			EXPECT_EQ(drips, std::optional<std::string>("")) << "the drips while the gallery is flooded";

			if (!StepTo(d, SluiceX, "up to the sluice", 40.0f))
				return false;
			const Stage draining{"the sluice drains the gallery", [] {
									 const ScreenParticleEffectComponent* drips =
										 Of<ScreenParticleEffectComponent>(FirstOf("crypt_drips"));
									 return AnyLiquidFlowing() && drips != nullptr && !drips->active;
								 },
				nullptr};
			const Stage drained{"the gallery drained, the drips gone", [] {
									const Entity* flood = Flood();
									const ScreenParticleEffectComponent* drips =
										Of<ScreenParticleEffectComponent>(FirstOf("crypt_drips"));
									return flood != nullptr && flood->bounds.height < 1.0f && !AnyLiquidFlowing() &&
										drips != nullptr && !drips->effect;
								},
				nullptr};
			return d.Reach(draining) && d.Reach(drained);
		}
	}

	std::vector<Hsv> CryptTileColours(const ProgramDriver& driver)
	{
		std::vector<Hsv> colours;
		for (const char* tile : {"ground", "rock", "bedrock"})
			if (const std::optional<Hsv> colour =
					TileColour(driver.Bundle() / "Tiles" / ChapelCrypt / (std::string(tile) + ".png")))
				colours.push_back(*colour);
		return colours;
	}

	bool CrossTheCrypt(ProgramDriver& d, const std::string& hub, const std::vector<Hsv>& cryptTiles)
	{
		if (!ThroughTheDoor(d, hub, HubDoor))
			return false;
		const Stage inside{"in the crypt, its tiles in view", [] { return PlayingIn(ChapelCrypt); },
			[cryptTiles](const Screenshot& shot) {
				// The crypt is dark: only what the lamp lights shows its hue,
				// a share the hub's tiles, of another hue, never give.
				const double share = TileHueShare(shot, cryptTiles);
				return share >= DarkTileShare ? std::string()
										  : "the crypt's tiles cover " + std::to_string(share) + " of the view";
			}};
		if (!d.Reach(inside))
			return false;
		// The bell's ghost, at rest as the player comes in.
		const std::optional<std::int32_t> resting = d.Probe<std::int32_t>([] {
			const GhostComponent* ghost = GhostOf("bell");
			return ghost != nullptr ? ghost->possessState : -1;
		});
		if (!resting)
			return false;
		EXPECT_EQ(*resting, 0) << "the bell's ghost as the player comes into the crypt";
		if (!MeetAnAcolyte(d) || !WatchTheBats(d) || !RingAndSilenceTheBell(d, {*resting}) || !MeetTheArmour(d))
			return false;
		// Through the pool: the player's body meets its water.
		if (!StepTo(d, PoolX, "into the pool", 40.0f))
			return false;
		const Stage wet{"the player in the pool", [] {
							const PhysicsComponent* body = Of<PhysicsComponent>(
								Level() != nullptr ? Level()->entitySystem.GetComponent<Entity>(Level()->playerId) : nullptr);
							for (Entity* pool : EntitiesOf("crypt_water"))
								if (body != nullptr && body->liquid == pool->id)
									return true;
							return false;
						},
			[](const Screenshot& shot) { return WaterInView(shot, "the pool"); }};
		bool inThePool = false;
		for (int update = 0; update < 120 && !inThePool; ++update)
		{
			const std::optional<bool> now = d.Probe<bool>(wet.reached);
			if (!now)
				return false;
			inThePool = *now;
		}
		EXPECT_TRUE(inThePool) << "the player's body never met the pool's water";
		if (inThePool)
		{
			const Screenshot shot = d.LastScreenshot();
			EXPECT_EQ(wet.look(shot), "");
		}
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
		if (!FloodAndDrainTheGallery(d))
			return false;
		const std::optional<GraphDoor> door = FindGraphDoor(ChapelCrypt, FarDoor);
		if (!door)
		{
			d.Fail("the crypt's far door", "the level graph has no door " + std::string(FarDoor));
			return false;
		}
		const std::optional<std::size_t> bats = d.Probe<std::size_t>([] { return EntitiesOf("bat").size(); });
		if (!StepTo(d, door->at.x, "down to the far door", 40.0f) || !ThroughTheDoor(d, ChapelCrypt, FarDoor))
			return false;
		(void)bats;
		return d.Reach({"in the chapel's hall", [] { return PlayingIn(ChapelArena); }, nullptr});
	}

	bool BackThroughTheCrypt(ProgramDriver& d, const std::string& hub)
	{
		if (!ThroughTheDoor(d, ChapelArena, HallDoor))
			return false;
		const Stage asLeft{"the crypt as it was left", [] {
							   if (!PlayingIn(ChapelCrypt))
								   return false;
							   const PossessComponent* bell = Of<PossessComponent>(FirstOf("bell"));
							   const SpawnerComponent* roost = Of<SpawnerComponent>(FirstOf("bat_roost"));
							   return bell != nullptr && bell->ghostReleased && GhostOf("bell") == nullptr &&
								   roost != nullptr && !roost->active;
						   },
			nullptr};
		if (!d.Reach(asLeft))
			return false;
		// Past the gallery's entry the water stays out.
		if (!StepTo(d, GalleryX - 120.0f, "back past the gallery", 40.0f) || !d.WaitUpdates(60))
			return false;
		const std::optional<bool> dry = d.Probe<bool>([] {
			const Entity* flood = Flood();
			return (flood == nullptr || flood->bounds.height < 1.0f) && !AnyLiquidFlowing();
		});
		EXPECT_EQ(dry, std::optional<bool>(true)) << "the gallery floods again once drained";
		const std::optional<GraphDoor> home = FindGraphDoor(ChapelCrypt, CryptHome);
		if (!home)
		{
			d.Fail("the crypt's door home", "the level graph has no door " + std::string(CryptHome));
			return false;
		}
		return StepTo(d, home->at.x, "back along the crypt", 40.0f) && ThroughTheDoor(d, ChapelCrypt, CryptHome) &&
			d.Reach({"home in " + hub + " from the crypt", [hub] { return PlayingIn(hub); }, nullptr});
	}
}
