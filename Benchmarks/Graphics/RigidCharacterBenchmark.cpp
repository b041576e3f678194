// One update and draw of a rigid character: a large one (64 bones, 100
// parts, three layers fading) against a small one (8 bones, 10 parts, one
// layer). The large one should cost at most 15 times the small one, and
// neither should allocate.

#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Graphics/ITextureBatch.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include "Compare.h"
#include "Physics/CountingAllocator.h"
#include "RigidCharacterDescription.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
	namespace rig = vek::RigidCharacterDescription;

	// A chain-and-fan of bones, parts spread over them, and three animations
	// of 30 frames whose poses turn every bone a little.
	std::shared_ptr<vek::RigidCharacterDefinition> Definition(int boneCount, int partCount)
	{
		rig::Character character;
		character.textures = {"t"};
		for (int i = 0; i < boneCount; ++i)
			character.bones.push_back(
				{std::string("b").append(std::to_string(i)), static_cast<uint16_t>(i == 0 ? 0 : (i - 1) / 2)});
		for (int i = 0; i < partCount; ++i)
			character.parts.push_back({std::string("p").append(std::to_string(i)), static_cast<uint16_t>(i % boneCount),
				0, {1, 0, 0, 1, 2, 1}});
		for (const char* name : {"one", "two", "three"})
		{
			rig::Animation animation{name, {}};
			for (int f = 0; f < 30; ++f)
			{
				rig::Frame frame;
				for (int b = 0; b < boneCount; ++b)
				{
					const float angle = 0.01f * static_cast<float>(f + b);
					frame.poses.push_back({std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 5, 0});
				}
				animation.frames.push_back(frame);
			}
			character.animations.push_back(animation);
		}
		const std::string bytes = rig::Write(character);
		auto definition = std::make_shared<vek::RigidCharacterDefinition>();
		definition->LoadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr);
		auto physical = std::make_shared<vek::PhysicalTexture>();
		definition->textures[0] = vek::Texture(physical, {0, 0, 16, 16}, "t");
		return definition;
	}

	void UpdateAndDraw(benchmark::State& state, int boneCount, int partCount, int layers)
	{
		const auto definition = Definition(boneCount, partCount);
		vek::RigidCharacter character(definition);
		const char* names[] = {"one", "two", "three"};
		for (int layer = 0; layer < layers; ++layer)
		{
			vek::CharacterAnimation::PlayParameters play;
			play.layer = static_cast<uint32_t>(layer);
			play.animation = vek::InternString(names[layer]);
			play.mode = vek::CharacterAnimation::Loop;
			play.weight = layer == 0 ? 1.0f : 0.5f;
			play.fadeInTime = 1000.0f;  // still fading through the whole run
			character.animation->Play(play);
		}
		vek::NullTextureBatch batch;
		character.Update(0.016f);
		const int64_t before = vek::bench::AllocationCount();
		for (auto _ : state)
		{
			character.Update(0.016f);
			character.Draw(batch);
			benchmark::DoNotOptimize(character.GetPartMatrices().data());
		}
		state.counters["allocs"] = double(vek::bench::AllocationCount() - before) / double(state.iterations());
	}

	const bool registered = [] {
		vek::bench::Ours("RigidCharacterUpdateDraw", [](benchmark::State& state) { UpdateAndDraw(state, 64, 100, 3); });
		vek::bench::Peer("RigidCharacterUpdateDraw", "small", "<=15",
			[](benchmark::State& state) { UpdateAndDraw(state, 8, 10, 1); });
		return true;
	}();
}
