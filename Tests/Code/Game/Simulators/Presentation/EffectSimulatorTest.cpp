/*
 * Checks the effect simulator in two settings. The first fixture spawns entities carrying effect
 * components, advances frames, and reads intensities, turns and mirroring from the components and
 * from a recording particle handler that stands in for the real one. The second calls the material
 * methods directly and reads the spawns, audio cues and rumbles they request. Effects are found by
 * creation order in the first and requests by call order in the second, so adding a call to a test
 * shifts the indices after it.
 */
#include "Game/Simulators/Presentation/EffectSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Medializers/HandledRigidCharacter.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Posix/Engine/FileHandler.h"
#include "RigidCharacterDescription.h"
#include "Support/RecordingParticleHandler.h"
#include "Support/TempFolder.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace rig = RigidCharacterDescription;

		// With the fixture's light-up speed of 0.5, a frame of this length changes a lamp-lit
		// intensity by 0.25. Multiples of 0.25 are exact in binary, which lets the fade test
		// compare whole lists for equality.
		constexpr float Dt = 0.5f;
		constexpr float Pi = 3.14159265f;

		struct Flags
		{
			bool hideInFoW = false;
			bool ignoreRotation = false;
			bool dontMirror = false;
		};

		// Each call makes a new definition, even for equal flags, and all of them share one name.
		const ParticleEffectDefinition& Particle(const Flags& flags)
		{
			// Kept for the process: components point at them.
			static std::vector<std::unique_ptr<ParticleEffectDefinition>> made;
			// Held by pointer, so growing the vector leaves the earlier definitions at their
			// addresses.
			auto& definition = made.emplace_back(std::make_unique<ParticleEffectDefinition>());
			definition->name = InternString("fx_test");
			definition->hideInFoW = flags.hideInFoW;
			definition->ignoreRotation = flags.ignoreRotation;
			definition->dontMirror = flags.dontMirror;
			return *definition;
		}

		// Describes one test entity; a test names just the fields that differ from a single
		// visible effect facing right. Designated initialisers must follow the declaration order,
		// so reordering fields here breaks the tests' calls.
		struct EffectSetup
		{
			Flags particle{};
			int effects = 1;
			bool requireLamp = false;
			bool visibleThroughHiddenMask = false;
			bool standAlone = false;
			bool destroyOnEnd = false;
			bool flip = false;
			fpVector2 direction{1.0f, 0.0f};
		};

		// Entity effects through the collection's effect simulator (its stand-in
		// records only material effects) over a recording particle handler.
		class EffectSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			EffectSimulatorTest()
			{
				game_.constants.lightUpSpeed = 0.5f;
				// A 4 × 4 tile level, every tile seen through the fog.
				Level().tileFlags.Resize({4, 4});
				Level().tileFlags.Fill(0x02);
				auto handler = std::make_unique<test::RecordingParticleHandler>();
				// The level takes ownership on the next line, so this plain pointer is valid only
				// while the level keeps the handler.
				particles_ = handler.get();
				Level().particles = std::move(handler);
			}

			EffectSimulator& Effects() { return Collection().GetEffectSimulator(); }

			// An entity whose bounds centre lies in tile (1, 1), kept alive by
			// its effects alone.
			EffectComponent& Add(const EffectSetup& setup)
			{
				// Only for setups whose component survives the spawn. A stand-alone one is
				// released during it, so that test calls AddEntity instead.
				EffectComponent* component = AddEntity(setup).GetComponentIfPresent<EffectComponent>();
				EXPECT_NE(component, nullptr);
				return *component;
			}

			// Builds the definition, spawns the entity and settles its motion. The position,
			// bounds and keep-alive mask are set in the spawn callback, while flip and the
			// interpolated motion can only be set once the component exists.
			Entity& AddEntity(const EffectSetup& setup)
			{
				auto definition = std::make_shared<EffectComponentDefinition>();
				// The 3 given with each particle is its depth, which the turning test reads back.
				for (int i = 0; i < setup.effects; ++i)
					definition->particleEffects.push_back({&Particle(setup.particle), 3.0f});
				definition->requireLamp = setup.requireLamp;
				definition->visibleThroughHiddenMask = setup.visibleThroughHiddenMask;
				definition->particlesStandAlone = setup.standAlone;
				definition->destroyEntityOnEnd = setup.destroyOnEnd;
				Entity& entity = Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
										   {EffectComponent::ComponentTypeIndex, definition}},
					setup.direction, [&](Entity& e) {
						e.position = {150.0f, 150.0f};
						e.bounds = {-10.0f, -10.0f, 20.0f, 20.0f};
						// With only this component in the mask, releasing the effects also removes
						// the entity. The release test relies on that.
						e.keepAlive = ComponentMask().Set(EffectComponent::ComponentTypeIndex);
					});
				UpdateEveryEntity();
				// Absent when the effects stand alone, since the component was then released
				// during the spawn.
				if (EffectComponent* component = entity.GetComponentIfPresent<EffectComponent>())
				{
					component->flip = setup.flip;
					InterpolatedEntityComponent& motion = *component->interpolatedEntity;
					// Equal previous and current values make interpolation give the same position
					// and direction at any point between two updates.
					motion.previousPosition = motion.currentPosition = entity.position;
					motion.previousDirection = motion.currentDirection = setup.direction;
				}
				return entity;
			}

			// The player with a lamp 200 across (lighting 100 from its centre).
			Entity& AddPlayer(fpVector2 at)
			{
				auto lamp = std::make_shared<LightComponentDefinition>();
				lamp->size = {200.0f, 200.0f};
				Entity& entity = Spawn({{LightComponent::ComponentTypeIndex, lamp},
					{PlayerComponent::ComponentTypeIndex, nullptr}});
				entity.position = at;
				// The box reaches from 20 above the position down to it, so its centre is 10
				// above. Tests place the player at y = 160 to level it with an entity at 150.
				entity.bounds = {-10.0f, -20.0f, 20.0f, 20.0f};
				// The player component is pointed at its lamp by hand, after both components
				// exist.
				entity.GetComponentIfPresent<PlayerComponent>()->light = entity.GetComponentIfPresent<LightComponent>();
				Level().playerId = entity.id;
				return entity;
			}

			// The index counts every effect created in the test, across all entities. An index
			// past the end throws instead of reading outside the list.
			test::RecordingParticleEffect& Effect(std::size_t i = 0)
			{
				return static_cast<test::RecordingParticleEffect&>(*particles_->created.at(i).effect);
			}

			// Runs frame updates only; the simulator's Update, which moves a following entity,
			// must be called separately.
			void Frames(int n)
			{
				for (int i = 0; i < n; ++i)
					Effects().UpdateFrame(Dt, 0.0f);
			}

			test::RecordingParticleHandler* particles_ = nullptr;
		};

		TEST_F(EffectSimulatorTest, EffectsFadeWithHiddenAreasTheFogAndThePlayersLamp)
		{
			struct Case
			{
				const char* name;
				EffectSetup setup;
				uint8_t tileFlags;
				// The player's centre is this far to the right of the entity;
				// no player when negative.
				float playerDistance;
				// After the creation, then after each of three frames.
				std::vector<float> intensities;
			};
			// Hidden areas and fog cut the intensity from 1 to 0 within one frame, while the lamp
			// changes it gradually. An effect that needs the lamp starts at 0 and gains 0.25 a
			// frame when the player is 50 away, inside the lamp's reach of 100, and stays at 0
			// when 150 away. A hidden area overrides even a near lamp.
			const std::vector<Case> cases = {
				{"shown", {}, 0x02, -1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
				{"hidden area", {}, 0x02 | 0x04, -1.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
				{"hidden, seen through", {.visibleThroughHiddenMask = true}, 0x02 | 0x08, -1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
				{"fogged, not hidden in fog", {}, 0x00, -1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
				{"fogged, hidden in fog", {.particle = {.hideInFoW = true}}, 0x00, -1.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
				{"lamp near", {.requireLamp = true}, 0x02, 50.0f, {0.0f, 0.25f, 0.5f, 0.75f}},
				{"lamp far", {.requireLamp = true}, 0x02, 150.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
				{"no player, unlit", {.requireLamp = true}, 0x02, -1.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
				{"lamp over a hidden area", {.requireLamp = true}, 0x02 | 0x04, 50.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				Level().tileFlags.Fill(c.tileFlags);
				EffectComponent& component = Add(c.setup);
				// Clears the player left by an earlier case, whose lamp would otherwise still
				// count in the cases that want none.
				Level().playerId = 0;
				if (c.playerDistance >= 0.0f)
					// The player's bounds centre lies 10 above its position.
					AddPlayer({150.0f + c.playerDistance, 160.0f});
				UpdateEveryEntity();
				ASSERT_EQ(component.effects.size(), 1u);
				// The first entry is the intensity given at creation, before a frame has applied
				// fog, hidden areas or the lamp.
				std::vector<float> seen{component.effects[0].intensity};
				for (int i = 0; i < 3; ++i)
				{
					Frames(1);
					seen.push_back(component.effects[0].intensity);
				}
				EXPECT_EQ(seen, c.intensities);
				// Removed and flushed at once, so this case's effects take no part in the frames
				// of the next.
				Level().entitySystem.RemoveEntity(component.GetEntityId());
				Level().entitySystem.FlushRemovedEntities();
			}
		}

		TEST_F(EffectSimulatorTest, ALitEffectFadesOutBeyondTheLampAndNeverBelowZero)
		{
			EffectComponent& component = Add({.requireLamp = true});
			Entity& player = AddPlayer({150.0f, 160.0f});
			UpdateEveryEntity();
			// Four frames of 0.25 bring the intensity from 0 to exactly full.
			Frames(4);
			EXPECT_FLOAT_EQ(component.effects[0].intensity, 1.0f);
			// Moves the lamp 500 away, far outside its reach of 100.
			player.position.x += 500.0f;
			Frames(1);
			EXPECT_FLOAT_EQ(component.effects[0].intensity, 0.75f);
			// Three frames are enough to go from 0.75 to 0; the other two would give -0.5 if the
			// intensity were not held at zero.
			Frames(5);
			EXPECT_FLOAT_EQ(component.effects[0].intensity, 0.0f);
		}

		TEST_F(EffectSimulatorTest, EffectsTurnWithTheEntityOrMirrorWhenFlipping)
		{
			EffectComponent& turning = Add({.direction = {0.0f, -1.0f}});
			Frames(1);
			EXPECT_FLOAT_EQ(Effect(0).GetState().rotation, std::atan2(-1.0f, 0.0f));
			EXPECT_EQ(Effect(0).position, (fpVector2{150.0f, 150.0f}));
			// The effect receives the entity's direction with y reversed, while its rotation is
			// the angle of the direction as it stands.
			EXPECT_EQ(Effect(0).direction, (fpVector2{0.0f, 1.0f}));
			EXPECT_FLOAT_EQ(Effect(0).GetState().depth, 3.0f);
			(void)turning;

			// Flipping is set after the spawn: the turn it was made with stays.
			Add({.flip = true, .direction = {-1.0f, 0.0f}});
			const float made = Effect(1).GetState().rotation;
			Frames(1);
			// The entity faces left, so a flipping effect is mirrored and keeps its rotation
			// instead of turning half a circle.
			EXPECT_TRUE(Effect(1).mirrored);
			EXPECT_FALSE(Effect(1).GetState().flipTurnsRotation);
			EXPECT_FLOAT_EQ(Effect(1).GetState().rotation, made);
		}

		// A locator turned a quarter and mirrored: its effects turn and mirror
		// with it unless told not to.
		TEST_F(EffectSimulatorTest, EffectsFollowALocatorsTurnAndMirror)
		{
			rig::Character description;
			description.bones = {{"root", 0}};
			// The matrix swaps the axes: x maps to (0, 1), a quarter turn, and the determinant 0 *
			// 0 - 1 * 1 = -1 makes it a mirror as well. The bone's rest pose below is the
			// identity, so the turn and mirror come from the locator alone.
			description.locators = {{"muzzle", 0, {0, 1, 1, 0, 0, 0}, {}}};
			rig::Frame rest;
			rest.poses = {{1, 0, 0, 1, 0, 0}};
			description.animations = {{"idle", {rest}}};
			// Written to bytes and loaded back, so the definition is filled by its own loader
			// rather than by hand.
			const std::string bytes = rig::Write(description);
			auto definition = std::make_shared<RigidCharacterDefinition>();
			definition->LoadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr);

			Entity& holder = Spawn({{RigidCharacterComponent::ComponentTypeIndex, nullptr}});
			auto& rigid = *holder.GetComponentIfPresent<RigidCharacterComponent>();
			rigid.character = std::make_shared<HandledRigidCharacter>(definition);
			rigid.character->Update(0.0f);

			struct Case
			{
				Flags flags;
				float rotation;
				bool mirrored;
			};
			// Each flag switches off one half of what the locator gives: ignoring rotation keeps
			// the mirror, and refusing the mirror keeps the quarter turn.
			const std::vector<Case> cases = {
				{{}, Pi / 2.0f, true},
				{{.ignoreRotation = true}, 0.0f, true},
				{{.dontMirror = true}, Pi / 2.0f, false},
			};
			for (std::size_t i = 0; i < cases.size(); ++i)
			{
				// One effect per case, so the case index is also the effect's creation index.
				EffectComponent& component = Add({.particle = cases[i].flags});
				// No frame runs before the checks, so attaching must itself place, turn and mirror
				// the effects.
				Effects().FollowLocator(component, holder.id, InternString("muzzle"));
				EXPECT_EQ(component.attachedEntity, holder.id);
				EXPECT_NEAR(Effect(i).GetState().rotation, cases[i].rotation, 1e-5f) << i;
				EXPECT_EQ(Effect(i).mirrored, cases[i].mirrored) << i;
				// Set when following a locator, unlike the flipping entity of the turning test,
				// where it stays false.
				EXPECT_TRUE(Effect(i).GetState().flipTurnsRotation) << i;
			}
		}

		TEST_F(EffectSimulatorTest, ComponentsAreReleasedWhenTheirEffectsAreDoneOrStandAlone)
		{
			// Released while it is spawned: the entity it kept alive goes with it.
			const EntityId standAlone = AddEntity({.standAlone = true}).id;
			EXPECT_TRUE(particles_->created.back().request.standAlone);
			// The entity may already be gone or may only be marked for removal; both count as
			// released.
			const Entity* left = Level().entitySystem.GetComponent<Entity>(standAlone);
			EXPECT_TRUE(left == nullptr || left->removalCause == 2);

			// A component with no effects survives its spawn and is found finished by the first
			// frame.
			EffectComponent& empty = Add({.effects = 0, .destroyOnEnd = true});
			EXPECT_EQ(empty.owner->removalCause, 0);
			Frames(1);
			EXPECT_EQ(empty.owner->removalCause, 2);

			EffectComponent& looping = Add({.destroyOnEnd = true});
			Entity& owner = *looping.owner;
			test::RecordingParticleEffect& effect = Effect(particles_->created.size() - 1);
			// An effect that has not finished keeps its component and owner, however many frames
			// pass.
			Frames(3);
			EXPECT_EQ(owner.removalCause, 0);
			EXPECT_EQ(Effects().SetEffectsActive(owner, false), 1);
			EXPECT_TRUE(effect.stopped);
			// The recording effect is marked finished by hand here. The next frame then drops it,
			// releases the component and removes the owner.
			effect.finished = true;
			Frames(1);
			EXPECT_EQ(owner.removalCause, 2);
			EXPECT_TRUE(looping.effects.empty());

			Entity& plain = Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr}});
			// The entity has no effect component, so there is nothing to switch and the count is
			// 0. The overload taking an id gives the same for an id with no entity.
			EXPECT_EQ(Effects().SetEffectsActive(plain, false), 0);
			EXPECT_EQ(Effects().SetEffectsActive(plain.id + 1000, true), 0);
		}

		TEST_F(EffectSimulatorTest, FollowingWithoutALocatorMovesToTheBoundsCentre)
		{
			EffectComponent& component = Add({});
			// Kept alive: its interpolation alone would let it go at once.
			Entity& followed = Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr}}, {1.0f, 0.0f},
				[](Entity& e) { e.keepAlive.Set(EffectComponent::ComponentTypeIndex); });
			followed.position = {400.0f, 300.0f};
			followed.bounds = {-20.0f, -40.0f, 40.0f, 40.0f};
			Effects().FollowLocator(component, followed.id, {});
			Effects().Update();
			// The box spans y from 300 - 40 = 260 to 300, so its centre is at 280; in x it is
			// centred on 400.
			EXPECT_EQ(component.owner->position, (fpVector2{400.0f, 280.0f}));
		}

		// Material effects over a level world whose birth simulator keeps what
		// it is asked to spawn.
		class MaterialEffectTest : public test::GameComponentTypesFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				GameComponentTypesFixture::SetUpTestSuite();
				// Added to the program's table beside what other tests read.
				const test::TempFolder root;
				// Written under Bundle because the file handler is set up with that folder and the
				// table parses by a path relative to it. The handler must therefore be initialised
				// before the parse.
				root.Write("Bundle/Definitions/fx_materials.xml", R"(<MaterialDefinitions>
					<Material Name="fx_rock">
						<WalkEffect OtherMaterial="fx_boot" Effect="fx_dust"/>
						<LandEffect OtherMaterial="fx_boot" Effect="fx_thud"/>
						<HardLandEffect OtherMaterial="fx_boot" Effect="fx_crash"/>
						<HitFeedback DamageMaterialType="pick"><Effect>fx_chips</Effect>
							<WeakEffect>fx_sparks</WeakEffect><Cue>fx_hit</Cue><WeakCue>fx_tink</WeakCue></HitFeedback>
						<DestroyEffect>fx_rubble</DestroyEffect><DestroyRumble>fx_shake</DestroyRumble>
					</Material></MaterialDefinitions>)");
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				DefinitionTable<MaterialDefinition>::Instance().ParseFile("Definitions/fx_materials.xml");
			}

			// The damage material "pick" matches the HitFeedback entry of fx_rock, which is how
			// the hit finds its effects and cues.
			static DamageRequest Hit(fpVector2 direction)
			{
				DamageRequest request;
				request.damage.damageMaterialType = InternString("pick");
				request.position = {30.0f, 40.0f};
				request.direction = direction;
				return request;
			}

			test::TestLevelWorld level_;
			// Declared after the level world because it is built from that world's collection.
			EffectSimulator effects_{*level_.collection, *level_.world};
		};

		TEST_F(MaterialEffectTest, MaterialsSpawnTheirEffectsFacingAgainstTheHit)
		{
			const mapped_const_string_ref theme;
			const mapped_const_string_ref rock = InternString("fx_rock");
			const mapped_const_string_ref boot = InternString("fx_boot");
			effects_.PlayContactEffect(theme, rock, boot, {1.0f, 2.0f});
			effects_.PlayLandEffect(theme, rock, boot, false, {1.0f, 2.0f});
			effects_.PlayLandEffect(theme, rock, boot, true, {1.0f, 2.0f});
			// A material missing from the table spawns nothing, here and in the last hit below,
			// which is why seven calls give five spawns.
			effects_.PlayContactEffect(theme, InternString("fx_missing"), boot, {1.0f, 2.0f});
			// A zero direction cannot be reversed into a facing, so the effect falls back to (1,
			// 0).
			effects_.PlayHitEffect(theme, rock, false, Hit({0.0f, 0.0f}));
			// The true argument selects the weak effect and the weak cue. The direction has length
			// 1, so its reverse is (-0.6, 0.8).
			effects_.PlayHitEffect(theme, rock, true, Hit({0.6f, -0.8f}));
			effects_.PlayHitEffect(theme, InternString("fx_missing"), false, Hit({1.0f, 0.0f}));

			const auto& spawns = level_.birth->spawns;
			ASSERT_EQ(spawns.size(), 5u);
			const std::vector<std::string> types{"fx_dust", "fx_thud", "fx_crash", "fx_chips", "fx_sparks"};
			for (std::size_t i = 0; i < types.size(); ++i)
				EXPECT_EQ(spawns[i].type, types[i]) << i;
			EXPECT_EQ(spawns[0].direction, (fpVector2{1.0f, 0.0f}));
			EXPECT_EQ(spawns[3].direction, (fpVector2{1.0f, 0.0f}));
			EXPECT_EQ(spawns[3].position, (fpVector2{30.0f, 40.0f}));
			EXPECT_NEAR(spawns[4].direction.x, -0.6f, 1e-6f);
			EXPECT_NEAR(spawns[4].direction.y, 0.8f, 1e-6f);

			const auto& cues = level_.Level().audioRequests;
			// Only the two hits on a known material request a cue; the contact and landing calls
			// add none.
			ASSERT_EQ(cues.size(), 2u);
			EXPECT_EQ(cues[0].cue, InternString("fx_hit"));
			EXPECT_EQ(cues[1].cue, InternString("fx_tink"));
			EXPECT_EQ(cues[1].position, (fpVector2{30.0f, 40.0f}));
			EXPECT_EQ(cues[1].positional, 1);
		}

		TEST_F(MaterialEffectTest, ATileHitPlaysTheGivenCueAndDestructionRumblesOnlyWhenAsked)
		{
			TileDamageRequest request;
			request.damage.damageMaterialType = InternString("pick");
			request.hitPosition = {5.0f, 6.0f};
			// The length of 2 shows that the direction is normalised as well as reversed: (0, 2)
			// becomes (0, -1).
			request.direction = {0.0f, 2.0f};
			const mapped_const_string_ref rock = InternString("fx_rock");
			// The cue and pitch passed here replace the material's own fx_hit, while the effect
			// still comes from its hit feedback.
			effects_.PlayTileHitEffect({}, rock, false, InternString("fx_own"), 1.5f, request);
			effects_.PlayMaterialEffect({}, rock, {7.0f, 8.0f}, false);
			effects_.PlayMaterialEffect({}, rock, {9.0f, 10.0f}, true);

			const auto& spawns = level_.birth->spawns;
			ASSERT_EQ(spawns.size(), 3u);
			EXPECT_EQ(spawns[0].type, "fx_chips");
			EXPECT_EQ(spawns[0].direction, (fpVector2{0.0f, -1.0f}));
			EXPECT_EQ(spawns[1].type, "fx_rubble");
			ASSERT_EQ(level_.Level().audioRequests.size(), 1u);
			EXPECT_EQ(level_.Level().audioRequests[0].cue, InternString("fx_own"));
			EXPECT_FLOAT_EQ(level_.Level().audioRequests[0].pitch, 1.5f);
			const auto& rumbles = level_.Level().rumbleRequests;
			// Both destructions spawn rubble, but only the second asks for a rumble, so the single
			// request carries its position.
			ASSERT_EQ(rumbles.size(), 1u);
			EXPECT_EQ(rumbles[0].rumble, InternString("fx_shake"));
			EXPECT_EQ(rumbles[0].position, (fpVector2{9.0f, 10.0f}));
		}
	}
}
