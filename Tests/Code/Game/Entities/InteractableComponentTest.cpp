/*
 * Covers how an interactable gets its starting values and what its saved record holds. Values
 * reach a component by three paths: plain creation, placement with a property map, and loading
 * bytes. The tests keep these paths apart, because placement applies the definition's defaults and
 * then the properties, while plain creation leaves the component's own defaults in place. The last
 * test sends whole entities through a save and a reload.
 */
#include "Game/Entities/InteractableComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using InteractableComponentTest = test::ComponentDataFixture;

		TEST_F(InteractableComponentTest, PlacedOnesTakeTheDefinitionsDefaultsAndEachPropertyAlone)
		{
			const EntityDefinition& kind = Define("<Entity><Interactable><ResetTime>2</ResetTime>"
												  "<ActionParameter>ict_talk</ActionParameter></Interactable></Entity>");
			struct Case
			{
				const char* property;
				const char* value;
				bool on;
				bool enabled;
				float resetTime;
				const char* actionParameter;
			};
			// The first row is the baseline with no property. Each later row sets one property and
			// differs from the baseline in that one column, so a property that leaks into another
			// field fails.
			const Case cases[] = {
				{nullptr, nullptr, false, true, 2.0f, "ict_talk"},
				{"StartsOn", "true", true, true, 2.0f, "ict_talk"},
				{"StartsEnabled", "false", false, false, 2.0f, "ict_talk"},
				{"ResetTime", "0.5", false, true, 0.5f, "ict_talk"},
				{"ActionParameter", "ict_other", false, true, 2.0f, "ict_other"},
			};
			for (const Case& c : cases)
			{
				PropertyMap properties;
				if (c.property)
					properties.Set(c.property, c.value);
				const std::string what = c.property ? c.property : "no properties";
				// Each case places a new entity, so nothing carries over from the row before.
				const auto& placed = *SpawnPlaced(kind, properties).GetComponentIfPresent<InteractableComponent>();
				EXPECT_EQ(placed.on, c.on) << what;
				EXPECT_EQ(placed.enabled, c.enabled) << what;
				EXPECT_EQ(placed.resetTime, c.resetTime) << what;
				EXPECT_EQ(placed.actionParameter, InternString(c.actionParameter)) << what;
			}

			// Creation copies nothing from the definition.
			const auto& spawned = *Spawn(kind).GetComponentIfPresent<InteractableComponent>();
			// The definition says 2, yet a spawned component keeps 0.
			EXPECT_EQ(spawned.resetTime, 0.0f);
			EXPECT_TRUE(spawned.actionParameter.empty());
			EXPECT_TRUE(spawned.enabled);
		}

		TEST(InteractableComponentDataTest, ANewOneSavesSixteenBytesAndEverySavedFieldComesBack)
		{
			// Sixteen bytes are four flags, two 4-byte floats, one byte for the empty name, the
			// request flag, and one byte for each of the two ids while they are 0. The lone 0x01
			// is enabled, which starts out true.
			const Bytes fresh = DataOf(InteractableComponent());
			EXPECT_TRUE(test::SameBytes(fresh, Bytes{0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
												   0x00, 0x00, 0x00, 0x00, 0x00}));

			InteractableComponent used;
			used.on = true;
			used.wasOn = true;
			used.enabled = false;
			used.hasConversation = true;
			used.timer = -0.25f;
			used.resetTime = 2.0f;
			used.actionParameter = InternString("ict_talk");
			used.interactionRequested = true;
			// Both ids are too large for one byte, so this also covers the longer forms of the id
			// fields.
			used.activeEffectId = 300;
			used.toucherId = 70000;
			used.wobbleVelocity = 5.0f;
			const Bytes data = DataOf(used, 2);
			InteractableComponent restored;
			// Differs from the 5.0 in the source, to tell an untouched field from a restored one.
			restored.wobbleVelocity = 1.5f;
			ASSERT_EQ(LoadInto(restored, data, 2), "");
			EXPECT_TRUE(restored.on);
			EXPECT_TRUE(restored.wasOn);
			EXPECT_FALSE(restored.enabled);
			EXPECT_TRUE(restored.hasConversation);
			EXPECT_EQ(restored.timer, -0.25f);
			EXPECT_EQ(restored.resetTime, 2.0f);
			EXPECT_EQ(restored.actionParameter, InternString("ict_talk"));
			EXPECT_TRUE(restored.interactionRequested);
			EXPECT_EQ(restored.activeEffectId, 300u);
			EXPECT_EQ(restored.toucherId, 70000u);
			EXPECT_EQ(restored.wobbleVelocity, 1.5f) << "not in the data";
			EXPECT_TRUE(test::SameBytes(DataOf(restored, 0), data)) << "the same at every save kind";
		}

		TEST(InteractableComponentDataTest, FlagBytesAboveOneAndCutDataAreRejected)
		{
			const Bytes fresh = DataOf(InteractableComponent());
			// The four flags, then interactionRequested after the floats and
			// the empty name.
			for (const std::size_t flag : {0u, 1u, 2u, 3u, 13u})
			{
				// Starts from a good record each time, so that one byte is the sole cause of the
				// error.
				Bytes bad = fresh;
				bad[flag] = 0x02;
				InteractableComponent target;
				EXPECT_EQ(LoadInto(target, bad), "Invalid bool value") << "byte " << flag;
			}
			// Tries each length from 0 to 15. A cut at a field boundary must fail just like one
			// inside a field, so the record has no optional tail.
			for (std::size_t size = 0; size < fresh.size(); ++size)
			{
				InteractableComponent target;
				EXPECT_EQ(LoadInto(target, Bytes(fresh.begin(), fresh.begin() + size)), "Unexpected end of stream")
					<< size << " bytes";
			}
		}

		TEST_F(InteractableComponentTest, AQuickSaveKeepsTheConversationFlag)
		{
			const EntityDefinition& kind = Define("<Entity><Interactable/></Entity>");
			Entity& speaker = Spawn(kind);
			Entity& other = Spawn(kind);
			// The second entity of the same kind stays unflagged. That shows the flag comes back
			// from the saved record of its own entity and not from the shared definition.
			speaker.GetComponentIfPresent<InteractableComponent>()->hasConversation = true;
			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			EXPECT_TRUE(reloaded.Get<InteractableComponent>(speaker.id)->hasConversation);
			EXPECT_FALSE(reloaded.Get<InteractableComponent>(other.id)->hasConversation);
		}
	}
}
