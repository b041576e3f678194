/*
 * Pins down how a weapon record is read from XML and how it is stored as bytes. The XML tests
 * parse a text, sometimes over a template record, and compare fields and logged problems. The byte
 * tests write a record into an archive, then compare the bytes, read them back, or damage them
 * first and look at the message of the exception. The offsets used for damage are positions in the
 * default record, whose layout one test spells out byte by byte, so a change to the stored form
 * has to be carried through these tests together.
 */
#include "Game/Definitions/WeaponDefinition.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/AllocationWatch.h"
#include "Support/ArchiveBytes.h"
#include "Support/ByteMutator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Bytes = std::vector<unsigned char>;

		Bytes Written(const WeaponDefinition& weapon)
		{
			OutputArchive out;
			weapon.Write(out);
			return Bytes(out.GetData(), out.GetData() + out.GetSize());
		}

		using test::ArchiveOf;

		// The CorruptData message of reading bytes into a new record, "" when none.
		std::string ReadMessage(const Bytes& bytes)
		{
			WeaponDefinition weapon;
			InputArchive in = ArchiveOf(bytes);
			// Only CorruptData is turned into a text. Another kind of exception passes through and
			// fails the calling test, which the test with damaged records relies on.
			try
			{
				weapon.Read(in);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return "";
		}

		WeaponDefinition Parsed(const char* xml) { return test::ParseDefinition<WeaponDefinition>(xml); }

		TEST(WeaponDefinitionTest, CooldownListsWarnOnRepeatedZeroesAndReplaceTheTemplates)
		{
			// The template for the cases marked fromBase. Its two cooldowns differ from the {0} of
			// a new record, so the results show whether a list was inherited, replaced or
			// defaulted.
			WeaponDefinition base;
			base.name = InternString("wdt_pick");
			base.cooldown = {1.0f, 2.0f};
			// In these cases a zero warns when another value follows it: "0, 0.5" warns, while
			// "1,0" and the lone default zero do not. A list that is given takes the place of the
			// template's, so "3" over {1, 2} leaves just {3}.
			const struct
			{
				const char* xml;
				bool fromBase;
				std::vector<float> expected;
				bool warns;
			} cases[] = {
				{"<Weapon><Cooldown>0.5,1,2</Cooldown></Weapon>", false, {0.5f, 1.0f, 2.0f}, false},
				{"<Weapon><Cooldown> 0, 0.5</Cooldown></Weapon>", false, {0.0f, 0.5f}, true},
				{"<Weapon><Cooldown>1,0</Cooldown></Weapon>", false, {1.0f, 0.0f}, false},
				{"<Weapon/>", false, {0.0f}, false},
				{"<Weapon><Cooldown/></Weapon>", false, {0.0f}, false},
				{"<Weapon><Cooldown>3</Cooldown></Weapon>", true, {3.0f}, false},
				{"<Weapon/>", true, {1.0f, 2.0f}, false},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				const WeaponDefinition weapon = test::ParseDefinitionOver(c.fromBase ? base : WeaponDefinition(), c.xml);
				EXPECT_EQ(weapon.cooldown, c.expected) << c.xml;
				EXPECT_EQ(log.Problems().size(), c.warns ? 1u : 0u) << c.xml;
			}

			test::LogCapture log;
			// Both zeroes have a value after them, so the same warning comes twice. The XML gives
			// no name, so the "wdt_pick" in the message is the one inherited from the template.
			WeaponDefinition named = test::ParseDefinitionOver(base, "<Weapon><Cooldown>0,0,1</Cooldown></Weapon>");
			EXPECT_EQ(log.Problems(),
				std::vector<std::string>(2,
					"WARNING: Invalid cooldown on weapon \"wdt_pick\". Repeated cooldowns must be positive.\n"));
		}

		TEST(WeaponDefinitionTest, HitboxListsAppendUnlessTheyDoNotInherit)
		{
			WeaponDefinition base = Parsed(R"(<Weapon>
				<HitboxesUp><Box Box="1,2,3,4" Start="0.1" End="0.2" HitTiles="1" MinorHit="true"/></HitboxesUp>
				<HitboxesDown><Box/></HitboxesDown></Weapon>)");
			// The checks below index into the list, so the test must stop here if it is empty.
			ASSERT_EQ(base.hitboxesUp.size(), 1u);
			const WeaponDefinition::Hitbox& box = base.hitboxesUp[0];
			EXPECT_EQ(box.box.x, 1.0f);
			EXPECT_EQ(box.box.height, 4.0f);
			EXPECT_EQ(box.start, 0.1f);
			EXPECT_EQ(box.end, 0.2f);
			EXPECT_TRUE(box.hitTiles);
			EXPECT_TRUE(box.minorHit);

			// Inherit="false" drops the template's boxes of this one list and leaves hitboxesDown
			// alone. The new box starts from defaults and not from the box it replaces, hence
			// hitTiles is false again.
			const WeaponDefinition dropped = test::ParseDefinitionOver(base,
				R"(<Weapon><HitboxesUp Inherit="false"><A Box="5,5,5,5"/></HitboxesUp></Weapon>)");
			ASSERT_EQ(dropped.hitboxesUp.size(), 1u);
			EXPECT_EQ(dropped.hitboxesUp[0].box.x, 5.0f);
			EXPECT_FALSE(dropped.hitboxesUp[0].hitTiles);
			EXPECT_EQ(dropped.hitboxesDown.size(), 1u);

			// Without the attribute the new boxes go behind the inherited ones: one from the
			// template plus two makes three, with the template's still first. The element names
			// inside the list, here A and B, play no part.
			const WeaponDefinition appended =
				test::ParseDefinitionOver(base, R"(<Weapon><HitboxesUp><A/><B/></HitboxesUp></Weapon>)");
			ASSERT_EQ(appended.hitboxesUp.size(), 3u);
			EXPECT_EQ(appended.hitboxesUp[0].box.x, 1.0f);
		}

		TEST(WeaponDefinitionTest, FieldsReadFromChildrenAndAttributes)
		{
			const WeaponDefinition plain = Parsed("<Weapon/>");
			// What a weapon has when its XML says nothing. The filter 0x3C033 is the value of
			// "hard|actor" in the collision vocabulary.
			EXPECT_EQ(plain.hitFilter, 0x3C033u);
			EXPECT_EQ(plain.rampCooldown.inMethod, MathTools::One);
			EXPECT_EQ(plain.chargeDistanceMin, 1.0f);
			EXPECT_TRUE(plain.autoAimDuringWindup);
			EXPECT_TRUE(plain.stopAfterEntityHit);

			// Mixes the sources a field can come from: child text, attributes on a child, and
			// nested records. Attributes of TileShockwave and VibrateWhileHolding end up directly
			// in the weapon, as range or bone, while ChargePitch fills a record of its own.
			const WeaponDefinition w = Parsed(R"(<Weapon>
				<Type>melee</Type><SpawnAtTarget RoundPosition="1"/><HidePartIds>a,b</HidePartIds>
				<HitFilter>actor</HitFilter><TileShockwave Range="240" DamageFalloff="0.5"/>
				<VibrateWhileHolding Bone="arm" Amplitude="2" Frequency="30"/>
				<ChargePitch Min="0.5" Max="2" Method="Cubic"/><Impulse>1;-2</Impulse>
				<ProjectileOffset><Up>0,-1</Up><Forward>2,0</Forward><Down>0,3</Down></ProjectileOffset>
				<EnemyDamage><Amount>3</Amount></EnemyDamage><TileDamage><TileHardness>2</TileHardness></TileDamage>
				<AutoAimDuringWindup>0</AutoAimDuringWindup></Weapon>)");
			EXPECT_TRUE(w.type.Equals("melee"));
			// The element is there but has no text, so the flag itself stays false even though its
			// attribute is read.
			EXPECT_FALSE(w.spawnAtTarget);
			EXPECT_TRUE(w.roundPosition) << "read whenever the element exists";
			ASSERT_EQ(w.hidePartIds.size(), 2u);
			EXPECT_TRUE(w.hidePartIds[0].Equals("a"));
			EXPECT_TRUE(w.hidePartIds[1].Equals("b"));
			// The given filter replaces the default 0x3C033 and is not added to it; actor alone is
			// 0x1.
			EXPECT_EQ(w.hitFilter, 0x1u);
			EXPECT_EQ(w.range, 240.0f);
			EXPECT_EQ(w.damageFalloff, 0.5f);
			EXPECT_TRUE(w.bone.Equals("arm"));
			EXPECT_EQ(w.frequency, 30.0f);
			EXPECT_EQ(w.chargePitch.max, 2.0f);
			EXPECT_EQ(w.chargePitch.method, MathTools::Cubic);
			EXPECT_EQ(w.impulse, (fpVector2{1.0f, -2.0f}));
			EXPECT_EQ(w.projectileOffset.up, (fpVector2{0.0f, -1.0f}));
			EXPECT_EQ(w.projectileOffset.down, (fpVector2{0.0f, 3.0f}));
			EXPECT_EQ(w.enemyDamage.amount, 3.0f);
			EXPECT_EQ(w.tileDamage.tileHardness, 2);
			EXPECT_FALSE(w.autoAimDuringWindup);
		}

		TEST(WeaponDefinitionTest, EasingNamesReadAsOneWordOrLinear)
		{
			// A missing element keeps the default One, but an element that is present and cannot
			// be read gives Linear. Blanks before the word are skipped. A second word also leads
			// to Linear, yet without the error that an unknown or empty name logs.
			const struct
			{
				const char* ramp;
				MathTools::InterpolationMethodEnum expected;
				const char* error;
			} cases[] = {
				{"<InMethod>Cubic</InMethod>", MathTools::Cubic, nullptr},
				{"<InMethod> SmoothStep</InMethod>", MathTools::SmoothStep, nullptr},
				{"<InMethod>Cubic x</InMethod>", MathTools::Linear, nullptr},
				{"<InMethod>Cubix</InMethod>", MathTools::Linear, "ERROR: Failed to parse enum: Cubix\n"},
				{"<InMethod/>", MathTools::Linear, "ERROR: Failed to parse enum: \n"},
				{"", MathTools::One, nullptr},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				const std::string xml = std::string("<Weapon><RampCooldown>") + c.ramp + "</RampCooldown></Weapon>";
				const WeaponDefinition w = Parsed(xml.c_str());
				EXPECT_EQ(w.rampCooldown.inMethod, c.expected) << c.ramp;
				// The out method is not given in these cases, so it shows that a failed in method
				// leaves its neighbour at the default.
				EXPECT_EQ(w.rampCooldown.outMethod, MathTools::One) << c.ramp;
				EXPECT_EQ(log.Problems(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
					<< c.ramp;
			}
		}

		TEST(WeaponDefinitionTest, OffsetWithoutADirectionEndsTheLoad)
		{
			// Up and Forward are present but empty, which is enough; only the absent Down ends the
			// load. The folder has to live until the table has been loaded from it.
			test::TempFolder root;
			root.Write("Bundle/Definitions/weapons.xml", R"(<WeaponDefinitions>
				<Weapon Name="wdt_broken"><ProjectileOffset><Up/><Forward/></ProjectileOffset></Weapon>
				</WeaponDefinitions>)");
			test::LogCapture log;
			// Sets the folders that the relative name "Definitions/weapons.xml" is looked up in,
			// so it has to come before the load. The table is a shared instance, not one made for
			// this test.
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			auto& table = DefinitionTable<WeaponDefinition>::Instance();
			EXPECT_THROW(table.Load(table.GetFileName()), FatalError);
			EXPECT_TRUE(log.Contains(
				"FATAL: Could not read Weapon definition 'wdt_broken' in file 'Definitions/weapons.xml', "
				"reason: Missing node: /WeaponDefinitions/Weapon/ProjectileOffset/Down\n"));
		}

		Bytes Zeros(std::size_t count) { return Bytes(count, 0); }

		void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

		TEST(WeaponDefinitionTest, DefaultRecordWritesItsFixedBytes)
		{
			// The damage record's bytes are taken from its own Save, so this test fixes where the
			// two records stand in a weapon but not how they look inside.
			OutputArchive damageOut;
			DamageParameters().Save(damageOut);
			const Bytes damage(damageOut.GetData(), damageOut.GetData() + damageOut.GetSize());

			// Zeros cover numbers of 0, false flags, and empty names and lists, which take one
			// byte each. Numbers are stored low byte first: a pitch of 1.0 is 00 00 80 3F, and the
			// filter 0x3C033 is 33 C0 03 00.
			Bytes golden;
			Append(golden, Zeros(1 + 10 + 12)); // version, ten names, three times
			Append(golden, Zeros(1 + 16));      // empty cooldown list, two impulses
			Append(golden, {0x00});             // the ramp's version
			Append(golden, Zeros(12));          // target, in and out times
			Append(golden, {0x14, 0x14});       // "One" twice
			Append(golden, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F}); // pitches 1
			Append(golden, Zeros(12));          // initial cooldown, charge max, effect start
			Append(golden, damage);
			Append(golden, damage);
			Append(golden, Zeros(8 + 1 + 2 + 20 + 8)); // shockwave, suicide, two names, five numbers, eight names
			Append(golden, {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}); // nine flags
			Append(golden, Zeros(4 + 1 + 16));         // deflect strength, from centre, four numbers
			Append(golden, {0x33, 0xC0, 0x03, 0x00});  // hit filter
			Append(golden, Zeros(4 + 1 + 1 + 8));      // aura, no part ids, bone, vibration
			EXPECT_EQ(Written(WeaponDefinition()), golden);
			// The weapon's own fields take 162 bytes and each of the two damage records 86, so 162
			// + 2 * 86 = 334. The offsets in the corruption tests hold only for this size.
			ASSERT_EQ(golden.size(), 334u);
		}

		// A weapon with nearly every element given, mostly with values unlike the defaults, so
		// that a field lost on reading shows up when the copy is written again. Flags known to
		// default to true, such as AutoAimDuringWindup, are set to 0 for that reason. It also sets
		// fields that the stored form leaves out, to prove that they do not come back.
		WeaponDefinition Filled()
		{
			return Parsed(R"(<Weapon>
				<NameStringId>n</NameStringId><DescStringId>d</DescStringId><Type>projectile</Type>
				<AttackSound>as</AttackSound><AttackLateSound>als</AttackLateSound><MissSound>ms</MissSound>
				<OnHitSound>hs</OnHitSound><AudioLoop>loop</AudioLoop><AttackLateEffect>ale</AttackLateEffect>
				<WindupEffect>we</WindupEffect><Windup>0.1</Windup><ActiveTime>0.2</ActiveTime>
				<ActiveTimeClampOnTileDestroy>0.3</ActiveTimeClampOnTileDestroy><Cooldown>1,2</Cooldown>
				<Impulse>1,2</Impulse><TileBreakImpulse>3,4</TileBreakImpulse>
				<RampCooldown><Target>5</Target><InTime>6</InTime><OutTime>7</OutTime><InMethod>Cubic</InMethod>
				<OutMethod>Zero</OutMethod><MinPitch>0.5</MinPitch><MaxPitch>1.5</MaxPitch></RampCooldown>
				<InitialCooldown>8</InitialCooldown><ChargeMax>9</ChargeMax><ChargeEffectStart>0.4</ChargeEffectStart>
				<EnemyDamage><Amount>3</Amount><DamageType>fire</DamageType><Poke>1</Poke></EnemyDamage>
				<TileDamage><TileHardness>2</TileHardness><DamageType>fire</DamageType></TileDamage>
				<TileShockwave Range="10" DamageFalloff="11"/><SuicideOnCrush>1</SuicideOnCrush>
				<Projectile>arrow</Projectile><ProjectileOriginBone>hand</ProjectileOriginBone>
				<ProjectileFanCount>3</ProjectileFanCount><ProjectileFanCone>12</ProjectileFanCone>
				<ProjectileFanRandomAngle>13</ProjectileFanRandomAngle><WaterCostInitial>14</WaterCostInitial>
				<WaterCostPerUse>15</WaterCostPerUse><AttackAnimation>a1</AttackAnimation>
				<WindupAnimation>a2</WindupAnimation><AttackLateAnimation>a3</AttackLateAnimation>
				<CancelAnimation>a4</CancelAnimation><AttackAnimationPhaseActive>a5</AttackAnimationPhaseActive>
				<AttackHoldAnimation>a6</AttackHoldAnimation><AttackAnimationEffect>a7</AttackAnimationEffect>
				<ChargeCancelWeapon>cw</ChargeCancelWeapon><KeepEntityActiveDuringAttack>1</KeepEntityActiveDuringAttack>
				<OnGround>1</OnGround><AutoAimDuringWindup>0</AutoAimDuringWindup>
				<OnlyCardinalDirections>0</OnlyCardinalDirections><AttackAimAtTarget>1</AttackAimAtTarget>
				<SpawnAtTarget RoundPosition="1">1</SpawnAtTarget><HitMultipleTiles>1</HitMultipleTiles>
				<StopAfterEntityHit>0</StopAfterEntityHit><DeflectProjectileStrength>4</DeflectProjectileStrength>
				<AttackingDirFromCenter>1</AttackingDirFromCenter><AttackDirAngleOffset>16</AttackDirAngleOffset>
				<BoundsInflationTiles>17</BoundsInflationTiles><BoundsInflationEntities>18</BoundsInflationEntities>
				<NoiseRange>19</NoiseRange><HitFilter>actor|ghost</HitFilter><AuraRadius>20</AuraRadius>
				<HidePartIds>p,q,r</HidePartIds><VibrateWhileHolding Bone="b" Amplitude="21" Frequency="22"/>
				<AttackRumble>rumble</AttackRumble><AttackQuake>quake</AttackQuake><ContinueInAir>1</ContinueInAir>
				<HoldInAir>1</HoldInAir><WaterCostPerSecond>23</WaterCostPerSecond>
				<ProjectileOffset><Up>1,1</Up><Forward>1,1</Forward><Down>1,1</Down></ProjectileOffset>
				<ProjectileDirectionBiasPerDirection><Up>1,1</Up><Forward>1,1</Forward><Down>1,1</Down>
				</ProjectileDirectionBiasPerDirection>
				<ChargePitch Min="1" Max="2" Method="Cubic"/><ChargeDistanceMin>0.5</ChargeDistanceMin>
				<ChargeDamageMin>0.5</ChargeDamageMin><ChargeSpeedMin>0.5</ChargeSpeedMin>
				<ChargeAutoAttack>1</ChargeAutoAttack><HitboxesForward><B/></HitboxesForward>
				<HitboxesUp><B/></HitboxesUp><HitboxesDown><B/></HitboxesDown></Weapon>)");
		}

		TEST(WeaponDefinitionTest, WrittenRecordReadsBackWithWhatTheFormCarries)
		{
			const WeaponDefinition original = Filled();
			const Bytes bytes = Written(original);

			WeaponDefinition loaded;
			InputArchive in = ArchiveOf(bytes);
			loaded.Read(in);
			// Leftover bytes would mean that reading and writing disagree about the length of the
			// record.
			EXPECT_EQ(in.GetRemaining(), 0u);
			// Every carried field: the copy writes the same bytes again.
			EXPECT_EQ(Written(loaded), bytes);
			// Equal bytes cannot reveal a field that writing itself leaves out, so some fields are
			// also compared with the parsed original.
			EXPECT_EQ(loaded.enemyDamage, original.enemyDamage);
			EXPECT_EQ(loaded.tileDamage, original.tileDamage);
			EXPECT_EQ(loaded.cooldown, original.cooldown);
			EXPECT_EQ(loaded.rampCooldown.outMethod, MathTools::Zero);
			EXPECT_EQ(loaded.hidePartIds, original.hidePartIds);
			EXPECT_TRUE(loaded.roundPosition);
			// actor 0x1 and ghost 0x80 from the XML.
			EXPECT_EQ(loaded.hitFilter, 0x81u);

			// What the form does not carry comes back as a new record has it.
			const WeaponDefinition fresh;
			EXPECT_TRUE(loaded.attackRumble.empty());
			EXPECT_TRUE(loaded.attackQuake.empty());
			EXPECT_EQ(loaded.continueInAir, fresh.continueInAir);
			EXPECT_EQ(loaded.holdInAir, fresh.holdInAir);
			EXPECT_EQ(loaded.waterCostPerSecond, fresh.waterCostPerSecond);
			EXPECT_EQ(loaded.projectileOffset.up, fresh.projectileOffset.up);
			EXPECT_EQ(loaded.projectileDirectionBiasPerDirection.down, fresh.projectileDirectionBiasPerDirection.down);
			EXPECT_EQ(loaded.chargePitch.max, fresh.chargePitch.max);
			EXPECT_EQ(loaded.chargePitch.method, fresh.chargePitch.method);
			// Filled gives 0.5 for these three, so 1 can only be the default of a new record.
			EXPECT_EQ(loaded.chargeDistanceMin, 1.0f);
			EXPECT_EQ(loaded.chargeDamageMin, 1.0f);
			EXPECT_EQ(loaded.chargeSpeedMin, 1.0f);
			EXPECT_FALSE(loaded.chargeAutoAttack);
			EXPECT_TRUE(loaded.hitboxesForward.empty());
			EXPECT_TRUE(loaded.hitboxesUp.empty());
			EXPECT_TRUE(loaded.hitboxesDown.empty());
		}

		TEST(WeaponDefinitionTest, DamageTypeNamedByBothRecordsIsWrittenOnce)
		{
			WeaponDefinition one, both;
			one.enemyDamage.damageType = InternString("wdt_fire");
			both.enemyDamage.damageType = InternString("wdt_fire");
			both.tileDamage.damageType = InternString("wdt_fire");
			// A back-reference is two bytes where an empty name is one.
			EXPECT_EQ(Written(both).size(), Written(one).size() + 1);

			WeaponDefinition loaded;
			InputArchive in = ArchiveOf(Written(both));
			loaded.Read(in);
			// Reading has to turn the back-reference into the same name again, not into an empty
			// one.
			EXPECT_EQ(loaded.tileDamage.damageType, InternString("wdt_fire"));
		}

		TEST(WeaponDefinitionTest, CorruptOrCutRecordsThrow)
		{
			// Offsets count from the start of the default record. The version, ten names and three
			// times end at 23, and the cooldown count with two impulses at 40, where the ramp
			// begins. The damage records run from 75 to 247, and the eight shockwave bytes after
			// them put the suicide flag at 255.
			const Bytes fresh = Written(WeaponDefinition());
			// Each case changes a single byte of an otherwise good record. A method is stored as
			// twice its number when it is not negative, so 0x14 is 10 and 0x18 is 12, while 0x01
			// stands for -1.
			const struct
			{
				std::size_t offset;
				unsigned char value;
				const char* message;
			} cases[] = {
				{0, 0x01, "Invalid version"},
				{40, 0x01, "Invalid version"},             // the ramp's own
				{53, 0x18, "Invalid enum value."},         // in method 12
				{54, 0x01, "Invalid enum value."},         // out method -1
				{255, 0x02, "Invalid bool value"},         // suicide on crush
				{288, 0x02, "Invalid bool value"},         // the third of the nine flags
				{299, 0x02, "Invalid bool value"},         // from centre
			};
			for (const auto& c : cases)
			{
				Bytes bytes = fresh;
				bytes[c.offset] = c.value;
				EXPECT_EQ(ReadMessage(bytes), c.message) << "offset " << c.offset;
			}

			// A cut inside a name's characters is caught by the name's own size
			// check; every other cut runs out of bytes.
			const Bytes filled = Written(Filled());
			// The full length is left out because the whole record reads without an error. Length
			// 0 is included: no bytes at all must throw too.
			for (std::size_t length = 0; length < filled.size(); ++length)
			{
				const std::string message = ReadMessage(Bytes(filled.begin(), filled.begin() + length));
				EXPECT_TRUE(message == "Unexpected end of stream" || message == "Invalid string size value")
					<< length << " bytes: " << message;
			}
			// The default record holds only empty names, so no cut can fall inside characters and
			// a single message is left.
			for (std::size_t length = 0; length < fresh.size(); ++length)
				EXPECT_EQ(ReadMessage(Bytes(fresh.begin(), fresh.begin() + length)), "Unexpected end of stream")
					<< length << " bytes";
		}

		TEST(WeaponDefinitionTest, CountBeyondTheBytesLeftFailsBeforeAllocating)
		{
			const Bytes fresh = Written(WeaponDefinition());
			const Bytes huge = {0xF0, 0xFF, 0xFF, 0xFF, 0x0F};
			// 23 is the count of cooldowns (1 + 10 + 12 bytes come before it) and 324 the count of
			// hidden part ids. Both are a single zero byte in the default record.
			for (const std::size_t offset : {std::size_t{23}, std::size_t{324}})
			{
				// The five bytes of the huge count take the place of the one zero byte, so what
				// follows is shifted but unchanged.
				Bytes bytes(fresh.begin(), fresh.begin() + offset);
				Append(bytes, huge);
				Append(bytes, Bytes(fresh.begin() + offset + 1, fresh.end()));
				// Made only after the test bytes are built, so that their own allocations do not
				// count. A list sized from the count before comparing it with the bytes left would
				// exceed the limit below.
				test::AllocationWatch watch;
				EXPECT_EQ(ReadMessage(bytes), "Unexpected end of stream") << "offset " << offset;
				EXPECT_LT(watch.Largest(), 4096u) << "offset " << offset;
			}
		}

		// What the fuzz target does, briefly and with a fixed seed: damaged
		// records read through or throw CorruptData, and never read past the
		// bytes (the sanitizer build would see it).
		TEST(WeaponDefinitionTest, DamagedRecordsReadThroughOrThrowCorruptData)
		{
			const Bytes written = Written(Filled());
			const std::string original(written.begin(), written.end());
			test::ByteMutator mutator(32);
			for (int run = 0; run < 2000; ++run)
			{
				// Each run starts from the undamaged record, so damage does not pile up over the
				// runs. The copy is a string because that is what the mutator is given.
				std::string bytes = original;
				mutator.Mutate(bytes);
				// The message does not matter here. The run fails if something other than
				// CorruptData is thrown.
				ReadMessage(Bytes(bytes.begin(), bytes.end()));
			}
		}
	}
}
