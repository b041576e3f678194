/*
 * Checks how a pointer definition is read from XML, both on its own and on top of a template.
 * ReadPointer builds the element and parses it over a starting definition, and SetOf picks one
 * named set out of the result. The tests follow two kinds of inheritance, the map of pointer sets
 * and the minimap members, and then the parsing of the distance restriction word. Templates are
 * given values that differ from the defaults, so that an inherited value can be told from a
 * default one.
 */
#include "Game/Definitions/PointerDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Restriction = PointerDefinition::MinimapDistanceRestrictionType;

		// Wraps the content in a Pointer element and reads it over start. With start left out, the
		// read begins from a default-constructed definition; with a template passed in, the result
		// shows what is inherited.
		PointerDefinition ReadPointer(const std::string& content, const PointerDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<Pointer Name=\"p\">" + content + "</Pointer>");
		}

		// The result refers into the map held by pointer, so the definition must outlive the
		// reference. The tests therefore keep each parsed definition in a named local before
		// asking for its sets.
		const PointerDefinition::PointerSet& SetOf(const PointerDefinition& pointer, const char* name)
		{
			const auto found = pointer.pointerSets.find(InternString(name));
			EXPECT_NE(found, pointer.pointerSets.end()) << name;
			return found->second;
		}

		TEST(PointerDefinition, SetsOverATemplateChangeOnlyThoseNamedUnlessNotInherited)
		{
			const PointerDefinition base = ReadPointer(R"(<PointerSets>
				<Set Name="default"><Arrow Origin="0.5 1" Icon="coin">arrow</Arrow><HideTime>2</HideTime></Set>
				<Set Name="map"><Crosshair Offset="3 4">cross</Crosshair></Set></PointerSets>)");
			ASSERT_EQ(base.pointerSets.size(), 2u);

			const PointerDefinition derived =
				ReadPointer(R"(<PointerSets><Set Name="default"><Arrow>other</Arrow></Set></PointerSets>)", base);
			// Still two: map is carried over although the derived element names only default.
			ASSERT_EQ(derived.pointerSets.size(), 2u);
			const PointerDefinition::PointerSet& changed = SetOf(derived, "default");
			EXPECT_TRUE(changed.arrow.Equals("other"));
			// What the element does not give stays the template's.
			EXPECT_EQ(changed.arrowOrigin, (fpVector2{0.5f, 1.0f}));
			EXPECT_TRUE(changed.arrowIcon.Equals("coin"));
			EXPECT_EQ(changed.hideTime, 2.0f);
			EXPECT_TRUE(SetOf(derived, "map").crosshair.Equals("cross"));

			const PointerDefinition replaced = ReadPointer(
				R"(<PointerSets Inherit="false"><Set Name="quest"><HideTime>1</HideTime></Set></PointerSets>)", base);
			// Inherit="false" drops both default and map before the new set is added, which leaves
			// one.
			ASSERT_EQ(replaced.pointerSets.size(), 1u);
			// A new set starts from the defaults: an empty arrow at its centre,
			// the crosshair bouncing with the pointer.
			const PointerDefinition::PointerSet& fresh = SetOf(replaced, "quest");
			EXPECT_TRUE(fresh.arrow.empty());
			EXPECT_EQ(fresh.arrowOrigin, (fpVector2{0.5f, 0.5f}));
			EXPECT_EQ(fresh.crosshairOrigin, (fpVector2{0.5f, 0.5f}));
			EXPECT_EQ(fresh.crosshairBounceMultiplier, 1.0f);
			EXPECT_EQ(fresh.hideTime, 1.0f);

			// A set without a name is the set of the empty name; one named twice
			// reads twice into one set.
			const PointerDefinition twice = ReadPointer(R"(<PointerSets><Set><HideTime>5</HideTime></Set>
				<Set Name="a"><Arrow>x</Arrow></Set><Set Name="a"><HideTime>3</HideTime></Set></PointerSets>)");
			// Three Set elements make two sets, as both named "a" fall together.
			EXPECT_EQ(twice.pointerSets.size(), 2u);
			EXPECT_EQ(SetOf(twice, "").hideTime, 5.0f);
			// The second "a" gives only HideTime, so the arrow read by the first one survives.
			EXPECT_TRUE(SetOf(twice, "a").arrow.Equals("x"));
			EXPECT_EQ(SetOf(twice, "a").hideTime, 3.0f);
		}

		TEST(PointerDefinition, MinimapMembersStayAsHeldWithoutTheElement)
		{
			// Some unrelated content is given, so the element is not empty while Minimap is
			// absent.
			const PointerDefinition defaults = ReadPointer("<Priority>4</Priority>");
			EXPECT_TRUE(defaults.minimapParticle.empty());
			EXPECT_TRUE(defaults.minimapDisplaySound.empty());
			EXPECT_EQ(defaults.minimapHideTime, 0.0f);
			EXPECT_EQ(defaults.minimapHysteresisInflation, 0.0f);
			EXPECT_EQ(defaults.minimapDistanceRestriction, Restriction::Full);
			EXPECT_EQ(defaults.positionAnchor, (fpVector2{0.5f, 0.5f}));
			EXPECT_EQ(defaults.priority, 4);

			// Every attribute differs from the defaults checked above, for example Penultimate
			// against Full, so a reset to defaults in the derived pointer would show.
			const PointerDefinition base = ReadPointer(
				R"(<Minimap Particle="spark" DisplaySound="ding" HideTime="1" HysteresisInflation="2" DistanceRestriction="penultimate"/>)");
			const PointerDefinition derived = ReadPointer("<Sound>beep</Sound>", base);
			EXPECT_TRUE(derived.minimapParticle.Equals("spark"));
			EXPECT_TRUE(derived.minimapDisplaySound.Equals("ding"));
			EXPECT_EQ(derived.minimapHideTime, 1.0f);
			EXPECT_EQ(derived.minimapHysteresisInflation, 2.0f);
			EXPECT_EQ(derived.minimapDistanceRestriction, Restriction::Penultimate);
			// An element without the attribute keeps the restriction too.
			EXPECT_EQ(ReadPointer(R"(<Minimap HideTime="3"/>)", base).minimapDistanceRestriction,
				Restriction::Penultimate);
		}

		TEST(PointerDefinition, DistanceRestrictionIsOneWordOfItsNamesElseFinal)
		{
			struct Case
			{
				const char* text;
				// A word that cannot be read gives Final, not the Full that an absent element
				// leaves in a new definition. Surrounding spaces are accepted, but case matters: "
				// full " is Full, while "Full" fails.
				Restriction restriction;
				// An empty list is a requirement too: the log must then stay silent.
				std::vector<std::string> problems;
			} cases[] = {
				{"penultimate", Restriction::Penultimate, {}},
				{" full ", Restriction::Full, {}},
				{"far", Restriction::Final, {"ERROR: Failed to parse enum: far\n"}},
				{"Full", Restriction::Final, {"ERROR: Failed to parse enum: Full\n"}},
				{"", Restriction::Final, {"ERROR: Failed to parse enum: \n"}},
				// Two words: the first is a name, so only the value says it failed.
				{"full final", Restriction::Final, {}},
			};
			for (const Case& c : cases)
			{
				// A new capture for each case keeps the messages of one text out of the comparison
				// for the next.
				test::LogCapture log;
				const PointerDefinition read =
					ReadPointer(std::string("<Minimap DistanceRestriction=\"") + c.text + "\"/>");
				EXPECT_EQ(read.minimapDistanceRestriction, c.restriction) << '"' << c.text << '"';
				EXPECT_EQ(log.Problems(), c.problems) << '"' << c.text << '"';
			}
		}
	}
}
