#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Medializers/HandledRigidCharacter.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "RigidCharacterDescription.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{
	using namespace vek;
	namespace rig = RigidCharacterDescription;

	constexpr float FrameTime = 1.0f / 60.0f;

	// Eight bones in a chain with a part on each and a 30-frame walk.
	std::shared_ptr<RigidCharacterDefinition> BenchCharacter()
	{
		rig::Character character;
		character.textures = {"body.png"};
		for (uint16_t i = 0; i < 8; ++i)
		{
			character.bones.push_back({"bone" + std::to_string(i), uint16_t(i == 0 ? 0 : i - 1)});
			character.parts.push_back({"part" + std::to_string(i), i, 0, {1, 0, 0, 1, 0, 0}});
		}
		rig::Animation walk{"walk", {}};
		for (int f = 0; f < 30; ++f)
		{
			rig::Frame frame;
			const float turn = 0.01f * float(f);
			frame.poses.assign(8, {1.0f - turn * turn / 2.0f, turn, -turn, 1.0f - turn * turn / 2.0f, 0.0f, 10.0f});
			walk.frames.push_back(frame);
		}
		character.animations = {walk};
		const std::string bytes = rig::Write(character);
		auto definition = std::make_shared<RigidCharacterDefinition>();
		definition->LoadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr);
		return definition;
	}

	// The count of walking characters on a 100 × 60 tile level, the first
	// `inView` of them inside the camera's rectangle, the rest spread far
	// outside it, and the update list holding every entity.
	struct CharacterLevel
	{
		CharacterLevel(int32_t count, int32_t inView)
			: level(100, 60, 1000.0f, [](ByteGrid& flags) { flags.Resize({100, 60}); })
		{
			const std::shared_ptr<RigidCharacterDefinition> definition = BenchCharacter();
			auto record = std::make_shared<RigidCharacterComponentDefinition>();
			type.name = InternString("bench_character");
			type.components.Set(0);
			type.components.Set(InterpolatedEntityComponent::ComponentTypeIndex);
			type.components.Set(RigidCharacterComponent::ComponentTypeIndex);
			type.records.push_back({InterpolatedEntityComponent::ComponentTypeIndex, nullptr});
			type.records.push_back({RigidCharacterComponent::ComponentTypeIndex, record});
			LevelState& state = level.world->levelState;
			state.camera.visibleWorldRect = {0.0f, 0.0f, 1280.0f, 720.0f};
			for (int32_t i = 0; i < count; ++i)
			{
				const fpVector2 at = i < inView ? fpVector2{float(60 * i % 1200), 300.0f}
												: fpVector2{3000.0f + float((i * 37) % 9000), float((i * 53) % 7200)};
				Entity& entity = level.Spawn(type, at, {-20.0f, -40.0f, 40.0f, 40.0f});
				auto& component = *entity.GetComponentIfPresent<RigidCharacterComponent>();
				component.character = std::make_shared<HandledRigidCharacter>(definition);
				CharacterAnimation::PlayParameters play;
				play.animation = InternString("walk");
				play.mode = CharacterAnimation::Loop;
				component.character->animation->Play(play);
				InterpolatedEntityComponent& motion = *component.interpolatedEntity;
				motion.previousPosition = motion.currentPosition = at;
			}
			state.updateList = state.entitySystem.GetAll<Entity>();
			// The first frame poses every character once (all start forced).
			characters.UpdateFrame(FrameTime, 0.5f);
		}

		bench::SeededRandom random;
		bench::SimulatorBenchLevel level;
		EntityDefinition type;
		RigidCharacterSimulator characters{*level.collection, *level.world};
	};

	// One frame of 1,000 characters of which 20 are in view. Goal: within 3
	// times the frame of those 20 alone, since a character out of view costs
	// one rectangle test.
	void Frame1000With20InView(benchmark::State& state)
	{
		CharacterLevel level(1000, 20);
		for (auto _ : state)
			level.characters.UpdateFrame(FrameTime, 0.5f);
	}
	BENCHMARK(Frame1000With20InView)->Name("RigidCharacterSimulatorFrame/1000in20/ours")->Unit(benchmark::kMicrosecond);

	void Frame20Alone(benchmark::State& state)
	{
		CharacterLevel level(20, 20);
		for (auto _ : state)
			level.characters.UpdateFrame(FrameTime, 0.5f);
	}
	BENCHMARK(Frame20Alone)->Name("RigidCharacterSimulatorFrame/1000in20/alone20<=3")->Unit(benchmark::kMicrosecond);
}
