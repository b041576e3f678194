/*
 * Parses movement, player movement, fly, wisp and physics records from short XML strings and
 * checks their fields, defaults and messages. The main test walks a table of cases: a case's check
 * parses and verifies its records while a LogCapture listens, and then the captured problems have
 * to equal the case's list, so an unexpected warning fails just as a missing one does. Two smaller
 * tables cover a direction given as a word and a three-state flag. Inherited values are tested by
 * parsing over a prepared or an earlier record.
 */
#include "Game/Definitions/FlyMovementComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"

#include "Game/Definitions/CollisionType.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Movement = MovementComponentDefinition;
		using Physics = PhysicsComponentDefinition;

		// Level, text and newline have to match in full, because the captured problems are
		// compared for equality and not searched.
		const std::string RunSpeedWarning =
			"WARNING: MovementDefinition: Cannot have MaxRunSpeed > 0 and RunSpeedDeceleration = 0.\n";
		const std::string SettleError =
			"ERROR: Entity with SweepTest disabled and SettlePosition enabled will probably not end up where you "
			"want it.\n";

		// A movement record whose move-crush block a template set.
		Movement CrushingTemplate()
		{
			Movement start;
			// Two fields are set, so that a block which gives only one of them shows whether the
			// other survives.
			start.moveCrushDamage.amount = 7.0f;
			start.moveCrushDamage.tileHardness = 3;
			return start;
		}

		// Stands in for a template that already has a collision type.
		Physics OfKind(uint32_t collisionType)
		{
			Physics start;
			start.collisionType = collisionType;
			return start;
		}

		struct Case
		{
			// Shown in the failure trace.
			const char* what;
			// Reads a record and checks it.
			std::function<void()> check;
			// The expected messages in the order they are logged; an empty list means that the
			// check has to run without any.
			std::vector<std::string> problems;
		};

		TEST(MotionComponentDefinitionsTest, ReadTheirFieldsDefaultsAndMessages)
		{
			const Case cases[] = {
				{"run speed without deceleration",
					[] {
						const auto m = test::ParseDefinition<Movement>("<M><MaxRunSpeed>10</MaxRunSpeed></M>");
						// The combination is only reported: both values stay as they were read.
						EXPECT_EQ(m.maxRunSpeed, 10.0f);
						EXPECT_EQ(m.runSpeedDeceleration, 0.0f);
					},
					{RunSpeedWarning}},
				{"movement defaults",
					[] {
						const auto m = test::ParseDefinition<Movement>("<M/>");
						EXPECT_EQ(m.checkEdgeDistance, 4.0f);
						EXPECT_TRUE(m.enableKnockback);
						EXPECT_EQ(m.turbulence, fpVector2());
						EXPECT_EQ(m.moveCrushDamage.amount, DamageParameters().amount);
					},
					{}},
				{"movement fields",
					[] {
						// The same MaxRunSpeed as in the first case, but with a deceleration
						// beside it, so no warning is expected.
						const auto m = test::ParseDefinition<Movement>(R"(<M><MaxRunSpeed>10</MaxRunSpeed>
							<RunSpeedDeceleration>5</RunSpeedDeceleration><CapSpeedDecline Constant="2" Linear="0.5"/>
							<EnableKnockback/><JumpSound>hop</JumpSound><Turbulence Max="4;5">1, 2</Turbulence>
							<JumpCrushDamage><Amount>9</Amount></JumpCrushDamage></M>)");
						EXPECT_EQ(m.capSpeedDeclineConstant, 2.0f);
						EXPECT_EQ(m.capSpeedDeclineLinear, 0.5f);
						EXPECT_FALSE(m.enableKnockback) << "an empty element reads false";
						EXPECT_EQ(m.jumpSound, InternString("hop"));
						// The element's text and its Max attribute fill two separate vectors, and
						// a comma with a space separates components as well as a semicolon does.
						EXPECT_EQ(m.turbulence, (fpVector2{1.0f, 2.0f}));
						EXPECT_EQ(m.turbulenceMax, (fpVector2{4.0f, 5.0f}));
						EXPECT_EQ(m.jumpCrushDamage.amount, 9.0f);
					},
					{}},
				{"inherited crush block",
					[] {
						// Without a MoveCrushDamage element the template's block is inherited
						// whole.
						const auto m = test::ParseDefinitionOver(CrushingTemplate(), "<M><WalkSpeed>3</WalkSpeed></M>");
						EXPECT_EQ(m.moveCrushDamage.amount, 7.0f);
						EXPECT_EQ(m.moveCrushDamage.tileHardness, 3);
						EXPECT_EQ(m.walkSpeed, 3.0f);
						const auto changed = test::ParseDefinitionOver(
							CrushingTemplate(), "<M><MoveCrushDamage><Amount>2</Amount></MoveCrushDamage></M>");
						EXPECT_EQ(changed.moveCrushDamage.amount, 2.0f);
						EXPECT_EQ(changed.moveCrushDamage.tileHardness, 3) << "fields the block leaves out stay";
					},
					{}},
				{"player movement wall slide and steam pack",
					[] {
						const auto plain = test::ParseDefinition<PlayerMovementComponentDefinition>("<P/>");
						EXPECT_EQ(plain.wallSlideRumbleCooldown, 1.0f);
						const auto p = test::ParseDefinition<PlayerMovementComponentDefinition>(R"(<P>
							<WallSlide Loop="scrape" EffectOffset="6"/><RunTrail Speed="300" Effect="dust"/>
							<SteamPackMaxSpeed>200,400</SteamPackMaxSpeed><HookJumpVerticalSpeedCap>8</HookJumpVerticalSpeedCap>
							<SteamPackSmokeEffect>smoke</SteamPackSmokeEffect><SlayerFadeOut>0.5</SlayerFadeOut></P>)");
						// WallSlide is present here but gives no rumble cooldown, so reading the
						// element must not overwrite the default of 1.
						EXPECT_EQ(p.wallSlideRumbleCooldown, 1.0f);
						EXPECT_EQ(p.wallSlideLoop, InternString("scrape"));
						EXPECT_EQ(p.wallSlideEffectOffset, 6.0f);
						EXPECT_EQ(p.runTrailSpeed, 300.0f);
						EXPECT_EQ(p.runTrailEffect, InternString("dust"));
						EXPECT_EQ(p.steamPackMaxSpeed, (fpVector2{200.0f, 400.0f}));
						EXPECT_EQ(p.hookJumpVerticalSpeedCap, 8.0f);
						EXPECT_EQ(p.steamPackSmokeEffect, InternString("smoke"));
						EXPECT_EQ(p.slayerFadeOut, 0.5f);
					},
					{}},
				{"fly bounce",
					[] {
						const auto f = test::ParseDefinition<FlyMovementComponentDefinition>(
							R"(<F><MaxSpeed>90</MaxSpeed><Bounce MaxSpeedIncrease="30" Time="0.4"/></F>)");
						EXPECT_EQ(f.maxSpeed, 90.0f);
						// Not given in the XML, and zero by default, unlike the wisp's maximum
						// acceleration in the next case.
						EXPECT_EQ(f.acceleration, 0.0f);
						EXPECT_EQ(f.bounceMaxSpeedIncrease, 30.0f);
						EXPECT_EQ(f.bounceTime, 0.4f);
					},
					{}},
				{"wisp limits",
					[] {
						const auto w = test::ParseDefinition<WispMovementComponentDefinition>(
							"<W><PFactor>2 3</PFactor><DisappearEffect>puff</DisappearEffect></W>");
						// Limits that the XML leaves out are 1000, not 0.
						EXPECT_EQ(w.maxAcceleration, 1000.0f);
						EXPECT_EQ(w.maxVelocity, 1000.0f);
						EXPECT_EQ(w.driftSpeedTimeModulation, 1.0f);
						EXPECT_EQ(w.pFactor, (fpVector2{2.0f, 3.0f}));
						EXPECT_EQ(w.disappearEffect, InternString("puff"));
					},
					{}},
				{"physics empty collision type",
					[] {
						// Emptiness means something different for each of these: an empty
						// CollisionType keeps the Actor from the start record, an empty
						// CollideWith clears the mask to 0, and an empty DirectionMode gives Flip.
						const auto p = test::ParseDefinitionOver(OfKind(CollisionType::Actor),
							"<P><CollisionType></CollisionType><CollideWith/><DirectionMode/></P>");
						EXPECT_EQ(p.collisionType, CollisionType::Actor);
						EXPECT_EQ(p.collideWith, 0u);
						EXPECT_EQ(p.directionMode, DirectionMode::Flip);
					},
					{}},
				{"physics collision type outside the physics range",
					[] {
						const auto p = test::ParseDefinition<Physics>("<P><CollisionType>texture</CollisionType></P>");
						// The type is stored although it lies outside the range; the warning
						// doesn't change the record.
						EXPECT_EQ(p.collisionType, 0x100000u);
					},
					{"WARNING: Bad collision type for physics component: texture. Should be within the COLL_PHYS_ALL "
					 "range.\n"}},
				{"physics masks, modes and transport",
					[] {
						const auto p = test::ParseDefinition<Physics>(R"(<P><CollisionType>actor|block</CollisionType>
							<CollideWith>tilemap; golem</CollideWith><Transport OnBack="0">pickup</Transport>
							<DirectionMode>rotate</DirectionMode><Bounds>-10,-20,20,40</Bounds><PushPriority>2,3</PushPriority>
							<FallDamage DieCollide="acid" Base="5"/><WallHitQuake IgnoreCollision="" VelocityMin="300">bump</WallHitQuake>
							<WakeOnMoveFilter>actor</WakeOnMoveFilter><GravityMultiplier>0.5</GravityMultiplier></P>)");
						// Several names join into one mask, separated by a bar or by a semicolon
						// and a space.
						EXPECT_EQ(p.collisionType, CollisionType::Actor | CollisionType::Block);
						EXPECT_EQ(p.collideWith, CollisionType::Tilemap | CollisionType::Golem);
						// The text of Transport gives the mask and its OnBack attribute the flag,
						// here turned off from its default of true.
						EXPECT_EQ(p.transport, CollisionType::Pickup);
						EXPECT_FALSE(p.transportOnBack);
						EXPECT_EQ(p.directionMode, DirectionMode::Rotate);
						EXPECT_EQ(p.bounds, (fpRect{-10, -20, 20, 40}));
						EXPECT_EQ(p.pushPriority, (iVector2{2, 3}));
						EXPECT_EQ(p.fallDamageDieCollide, CollisionType::Acid);
						EXPECT_EQ(p.fallDamageBase, 5.0f);
						EXPECT_EQ(p.wallHitQuake, InternString("bump"));
						// An attribute that is present but empty gives an empty mask and no
						// message.
						EXPECT_EQ(p.wallHitQuakeIgnoreCollision, 0u);
						EXPECT_EQ(p.wallHitQuakeVelocityMin, 300.0f);
						EXPECT_EQ(p.wakeOnMoveFilter, CollisionType::Actor);
						EXPECT_EQ(p.gravityMultiplier, 0.5f);
					},
					{}},
				{"physics defaults",
					[] {
						const auto p = test::ParseDefinition<Physics>("<P/>");
						EXPECT_TRUE(p.canBounce);
						EXPECT_TRUE(p.transportOnBack) << "also without a Transport element";
						EXPECT_FALSE(p.tileCrush);
						EXPECT_EQ(p.downward, (fpVector2{0.0f, 1.0f}));
						EXPECT_EQ(p.materialDestroyEffect, TriBoolUndetermined);
						EXPECT_EQ(p.gravityMultiplier, 1.0f);
						EXPECT_EQ(p.liquidsResistanceMultiplier, 1.0f);
						EXPECT_EQ(p.declumpVelocity, 100.0f);
						EXPECT_EQ(p.landingQuakeMultiplierMin, 1.0f);
						EXPECT_EQ(p.landingQuakeMultiplierMax, 1.0f);
					},
					{}},
				{"physics empty tile crush",
					[] {
						// The bare TileCrush element is enough to turn crushing on. What it leaves
						// out becomes hardness 1, threshold 0 and not always.
						const auto p = test::ParseDefinition<Physics>("<P><TileCrush/><Transport/></P>");
						EXPECT_TRUE(p.tileCrush);
						EXPECT_FALSE(p.tileCrushAlways);
						EXPECT_EQ(p.tileCrushHardness, 1);
						EXPECT_EQ(p.tileCrushThreshold, 0.0f);
						// A Transport element without OnBack leaves the flag at true, just as a
						// missing element does.
						EXPECT_TRUE(p.transportOnBack);
						const auto kept = test::ParseDefinitionOver(p, "<P/>");
						EXPECT_TRUE(kept.tileCrush) << "never reset";
					},
					{}},
				{"physics sleeping",
					[] {
						const auto p = test::ParseDefinition<Physics>(
							"<P><CanSleep>0</CanSleep><StartSleeping>1</StartSleeping></P>");
						// StartSleeping wins over CanSleep: a body that begins asleep has to be
						// able to sleep, so the explicit 0 is overruled without a message.
						EXPECT_TRUE(p.startSleeping);
						EXPECT_TRUE(p.canSleep);
					},
					{}},
				{"physics sweep off, settling on",
					[] {
						// The sweep test is off by default, so turning on SettlePosition alone
						// already brings the error. The setting itself is kept.
						const auto p = test::ParseDefinition<Physics>("<P><SettlePosition>1</SettlePosition></P>");
						EXPECT_TRUE(p.settlePosition);
						EXPECT_FALSE(p.sweepTest);
					},
					{SettleError}},
				{"physics death entity",
					[] {
						const auto p = test::ParseDefinition<Physics>(
							R"(<P><DeathEntity Offset="0,-60" CenterOrigin="1">rubble</DeathEntity></P>)");
						// The element's text names the entity, while the attributes fill the
						// offset and flags; a flag that isn't given stays false.
						EXPECT_EQ(p.deathEntity, InternString("rubble"));
						EXPECT_EQ(p.deathEntityOffset, (fpVector2{0.0f, -60.0f}));
						EXPECT_TRUE(p.deathEntityCenterOrigin);
						EXPECT_FALSE(p.deathEntityCopyRigidCharacter);
					},
					{}},
			};
			for (const Case& c : cases)
			{
				// The comparison of the problems below is one line shared by the cases, so a
				// failure there needs the case's name to be traced.
				SCOPED_TRACE(c.what);
				// Has to exist before the check runs, since the parsing inside it does the
				// logging. A new capture for each case keeps their messages apart.
				test::LogCapture log;
				c.check();
				EXPECT_EQ(log.Problems(), c.problems);
			}
		}

		// Only the exact words count. A capital letter, a leading space or a vector such as 0,-1
		// makes the text unknown, and unknown or empty text gives down, the default. The word none
		// is known and gives a zero vector. The y axis points down, so up is -1.
		TEST(MotionComponentDefinitionsTest, DownwardIsReadAsAWord)
		{
			const struct
			{
				const char* text;
				fpVector2 expected;
			} cases[] = {
				{"down", {0, 1}}, {"up", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}, {"none", {0, 0}},
				{"", {0, 1}}, {"Up", {0, 1}}, {"0,-1", {0, 1}}, {" up", {0, 1}},
			};
			for (const auto& c : cases)
			{
				const auto p = test::ParseDefinition<Physics>(
					("<P><Downward>" + std::string(c.text) + "</Downward></P>").c_str());
				EXPECT_EQ(p.downward, c.expected) << '"' << c.text << '"';
			}
		}

		// Only text that reads as a boolean decides the flag: 1 gives true and false gives false.
		// A missing element, an empty one and an unknown word such as yes leave it undetermined. A
		// plain flag differs here: an empty EnableKnockback reads as false.
		TEST(MotionComponentDefinitionsTest, MaterialDestroyEffectIsATriState)
		{
			const struct
			{
				const char* xml;
				TriBool expected;
			} cases[] = {
				{"<P/>", TriBoolUndetermined},
				{"<P><MaterialDestroyEffect>yes</MaterialDestroyEffect></P>", TriBoolUndetermined},
				{"<P><MaterialDestroyEffect>1</MaterialDestroyEffect></P>", TriBoolTrue},
				{"<P><MaterialDestroyEffect>false</MaterialDestroyEffect></P>", TriBoolFalse},
				{"<P><MaterialDestroyEffect/></P>", TriBoolUndetermined},
			};
			for (const auto& c : cases)
				EXPECT_EQ(test::ParseDefinition<Physics>(c.xml).materialDestroyEffect, c.expected) << c.xml;
		}
	}
}
