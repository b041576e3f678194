#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"

#include "BundleGameFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		// The characters of the demo world's creatures, in the built bundle: a
		// new game played through the in-game state without a window.
		class BundleCharactersTest : public test::BundleGameFixture
		{
		protected:
			static RigidCharacterComponent* CharacterOf(Entity& entity)
			{
				return entity.GetComponentIfPresent<RigidCharacterComponent>();
			}

			// The animation playing at the bottom of the character's layers.
			static std::string Playing(Entity& entity)
			{
				const RigidCharacterComponent* rigid = CharacterOf(entity);
				if (!rigid || !rigid->character || !rigid->character->animation)
					return {};
				return rigid->character->animation->GetBaseAnimationName().ToStdString();
			}

			static bool StepUntilPlaying(Ingame& ingame, Entity& entity, const std::string& animation, int frames)
			{
				for (int i = 0; i < frames && Playing(entity) != animation; ++i)
					StepAndPose(ingame, 1);
				return Playing(entity) == animation;
			}
		};

		// A bone that an animation moves but that carries no part of its own
		// draws as nothing moving: a limb that never swings. Every character
		// of the built bundle has a part on each bone whose pose changes from
		// one frame of an animation to another.
		TEST(BundleCharacterFiles, EveryMovedBoneCarriesAPart)
		{
			namespace fs = std::filesystem;
			const fs::path folder = fs::path(VEK_BUILT_BUNDLE_DIR) / "Characters";
			std::set<std::string> characters;
			for (const fs::directory_entry& entry : fs::directory_iterator(folder))
			{
				if (entry.path().extension() != ".rig")
					continue;
				const std::string name = entry.path().stem().string();
				characters.insert(name);
				std::ifstream in(entry.path(), std::ios::binary);
				const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
				RigidCharacterDefinition definition;
				definition.LoadFromBytes(bytes.data(), bytes.size(), nullptr);
				ASSERT_FALSE(definition.bones.empty()) << name;
				ASSERT_FALSE(definition.animations.empty()) << name;

				std::vector<bool> carries(definition.bones.size(), false);
				for (const RigidCharacterDefinition::Part& part : definition.parts)
					if (part.bone < carries.size())
						carries[part.bone] = true;
				const auto pose = [&](uint32_t frame, std::size_t bone) {
					const uint32_t key = definition.boneKeys[definition.frames[frame].firstBoneKey + bone];
					const fpVector2& t = definition.translations[key & 0xffffu];
					const std::array<float, 4>& l = definition.linearParts[key >> 16];
					return std::array<float, 6>{l[0], l[1], l[2], l[3], t.x, t.y};
				};
				for (const RigidCharacterDefinition::Animation& animation : definition.animations)
					for (std::size_t bone = 0; bone < definition.bones.size(); ++bone)
						for (uint32_t f = 1; f < animation.frameCount; ++f)
							if (pose(animation.firstFrame + f, bone) != pose(animation.firstFrame, bone))
							{
								EXPECT_TRUE(carries[bone])
									<< name << ": \"" << animation.name.c_str() << "\" moves the bone \""
									<< definition.bones[bone].name.c_str() << "\", which carries no part";
								break;
							}
			}
			EXPECT_THAT(characters, ::testing::IsSupersetOf({"digger", "crawler", "sentinel", "elder", "vendor", "buddy"}));
		}

		// Each creature wears its own character from its level on, posed where
		// it stands, plays its machine's first state and answers the trigger
		// the game sends it: the crawler flinches at a hit, the Sentinel
		// breaks at the end of its fight. One game each: a game continues
		// from what the one before it saved.
		struct Creature
		{
			const char* door;
			const char* entity;
			const char* file;
			const char* first;
			const char* trigger;
			const char* triggered;
			// Where the player stands: in sight of the creature, near enough
			// for it to move.
			fpVector2 playerAt;
		};
		const Creature Creatures[] = {
			{"to_cave", "crawler", "Characters/crawler.rig", "walk", "damage", "hurt", {540.0f, 360.0f}},
			{"to_arena", "sentinel", "Characters/sentinel.rig", "idle", "broken", "broken", {1080.0f, 960.0f}},
		};

		class BundleCreatureTest : public BundleCharactersTest, public ::testing::WithParamInterface<Creature>
		{
		};

		TEST_P(BundleCreatureTest, PlaysItsOwnCharacter)
		{
			const Creature& c = GetParam();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			ASSERT_TRUE(TakeDoorNamed(*ingame, c.door));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(player && player->physics && player->physics->physicalObject);
			player->physics->physicalObject->SetPosition(c.playerAt);
			Entity* creature = OfKind(*ingame, c.entity);
			ASSERT_NE(creature, nullptr);
			const RigidCharacterComponent* rigid = CharacterOf(*creature);
			ASSERT_NE(rigid, nullptr);
			ASSERT_NE(rigid->character, nullptr);
			EXPECT_EQ(rigid->character->GetDefinition()->GetName().ToStdString(), c.file);

			StepAndPose(*ingame, 10);
			EXPECT_TRUE(StepUntilPlaying(*ingame, *creature, c.first, 120)) << Playing(*creature);
			// Posed at the creature: its parts spread over a box around it.
			EXPECT_GT(rigid->bounds.width, 0.0f);
			EXPECT_GT(rigid->bounds.height, 0.0f);
			EXPECT_LE(rigid->bounds.x, creature->position.x);
			EXPECT_GE(rigid->bounds.x + rigid->bounds.width, creature->position.x);

			ingame->GetGame()->GetSimulators().GetAnimationSimulator().TriggerEntityInput(
				creature->id, InternString(c.trigger));
			EXPECT_TRUE(StepUntilPlaying(*ingame, *creature, c.triggered, 30)) << Playing(*creature);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		INSTANTIATE_TEST_SUITE_P(BundleCharacters, BundleCreatureTest, ::testing::ValuesIn(Creatures),
			[](const ::testing::TestParamInfo<Creature>& info) { return std::string(info.param.entity); });

		// Once the fight is on, each of the Sentinel's shots plays its
		// character's shot.
		TEST_F(BundleCharactersTest, TheSentinelRecoilsAsItShoots)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_arena"));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(player && player->physics && player->physics->physicalObject);
			player->physics->physicalObject->SetPosition({1080.0f, 960.0f});
			Entity* sentinel = OfKind(*ingame, "sentinel");
			ASSERT_NE(sentinel, nullptr);
			EXPECT_TRUE(StepUntilPlaying(*ingame, *sentinel, "shoot", 60 * 8)) << Playing(*sentinel);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// A walking player's walk cycle sets its feet down in turn: the
		// character raises "stepL" and "stepR" one after the other, and a
		// standing one raises none.
		TEST_F(BundleCharactersTest, AWalkingPlayerSetsItsFeetDownInTurn)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->physics, nullptr);
			Entity* owner = player->owner;
			ASSERT_NE(owner, nullptr);
			ASSERT_NE(owner->GetComponentIfPresent<AnimationComponent>(), nullptr);
			RigidCharacterComponent* rigid = CharacterOf(*owner);
			ASSERT_TRUE(rigid && rigid->character && rigid->character->animation);
			CharacterAnimation& animation = *rigid->character->animation;
			// Its eye is what blinks.
			EXPECT_FALSE(rigid->blinkParts.empty());

			// Heard beside the game's own listener, which plays the footfalls.
			std::vector<std::string> events;
			auto game = animation.frameLabelCallback;
			animation.frameLabelCallback = [&events, game](mapped_const_string_ref label, uint32_t layer) {
				events.push_back(label.ToStdString());
				if (game)
					game(label, layer);
			};
			StepAndPose(*ingame, 60);
			EXPECT_EQ(Playing(*owner), "idle");
			EXPECT_THAT(events, IsEmpty());

			// Pushed along the hub's floor, as its walk would move it.
			for (int frame = 0; frame < 90; ++frame)
			{
				player->physics->motion.velocity.x = 300.0f;
				StepAndPose(*ingame, 1);
			}
			EXPECT_EQ(Playing(*owner), "walk");
			ASSERT_GE(events.size(), 4u) << testing::PrintToString(events);
			for (std::size_t i = 1; i < events.size(); ++i)
				EXPECT_NE(events[i], events[i - 1]) << testing::PrintToString(events);
			EXPECT_THAT(events, ::testing::Each(::testing::AnyOf("stepL", "stepR")));
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
