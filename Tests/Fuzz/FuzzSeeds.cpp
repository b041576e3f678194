// Makes the seed corpus of the fuzz targets: a few valid inputs of each reader,
// written by our own writers, so that the short fixed runs of the test command
// start inside the formats instead of at their first magic number.
//
//   vek_fuzz_seeds <folder>
//
//   vek_fuzz_seeds <folder> <source tree>
//
// writes <folder>/<target>/seeds/* for the targets "archive", "zip", "png",
// "font", "tile_mask", "component_data", "persistent", "saved_lists",
// "entity_save", "motion_components", "text_layout", "weapon_record",
// "settings_file", "save_slot" and "behavior_definition" (the last from the
// behaviour sources of the tree), and empties
// <folder>/<target>/found of every target there, where each
// run puts the inputs it finds new (libFuzzer writes into the first corpus
// folder it is given). Emptying it keeps every run of the test command the
// same run. Seeds copied from the bundle by the build are left as they are.

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/ZipCompression.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Shared/OutputArchive.h"
#include "Fuzz/ArchiveFuzzReaders.h"
#include "Fuzz/ComponentDataFuzzTypes.h"
#include "Fuzz/EntitySaveFuzzWorld.h"
#include "Fuzz/PersistentFuzzState.h"
#include "Game/Behaviors/BehaviorEvent.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Sequences/SequenceList.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/PngWriter.h"
#include "Support/ZipWriter.h"

#include <pugixml.hpp>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
	namespace fs = std::filesystem;
	using vek::test::PngColor;
	using vek::test::PngImage;

	// Puts the bytes into the file unchanged and replaces a file of the same name. The folder has
	// to exist already, which MakeSeedFolder sees to. Failures leave as an exception that main
	// turns into exit code 1, so no writer below has to check a result.
	void WriteSeed(const fs::path& folder, const std::string& name, const std::string& bytes)
	{
		// Binary mode keeps a byte 10 inside a record from being turned into a line ending on
		// platforms that translate text files.
		std::ofstream out(folder / name, std::ios::binary);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// One check covers both steps: a failed open already sets the stream's fail state, and the
		// write after it then does nothing.
		if (!out)
			throw std::runtime_error("cannot write " + (folder / name).string());
	}

	// Deletes the old seeds first, so a seed that was renamed or dropped here doesn't linger from
	// an earlier run. On a first run there is nothing to delete, which remove_all doesn't treat as
	// an error. The parents, root included, are created on the way.
	fs::path MakeSeedFolder(const fs::path& root, const char* target)
	{
		fs::remove_all(root / target / "seeds");
		fs::create_directories(root / target / "seeds");
		return root / target / "seeds";
	}

	// Goes through the folders that exist under the root rather than a list of names, so targets
	// whose seeds come from elsewhere get an empty "found" too. The root must exist, or the
	// iterator throws. Changes happen one level below the folder being listed, so they don't
	// disturb the loop.
	void EmptyFoundFolders(const fs::path& root)
	{
		for (const fs::directory_entry& target : fs::directory_iterator(root))
		{
			// A plain file in the root can't hold a "found" folder; without the skip,
			// create_directories would throw on it.
			if (!target.is_directory())
				continue;
			fs::remove_all(target.path() / "found");
			fs::create_directories(target.path() / "found");
		}
	}

	// Sample records as the archive target's record reader expects them, back
	// references included, and an empty record list.
	void WriteArchiveSeeds(const fs::path& folder)
	{
		// The count also names the file (records0.bin, records3.bin, records20.bin), so two equal
		// counts would overwrite each other.
		const uint32_t counts[] = {0, 3, 20};
		for (uint32_t i = 0; i < std::size(counts); ++i)
		{
			vek::OutputArchive out(0);
			vek::fuzz::WriteSampleRecords(out, i + 1, counts[i]);
			const auto* bytes = reinterpret_cast<const char*>(out.ShareBytes().get());
			WriteSeed(folder, "records" + std::to_string(counts[i]) + ".bin", std::string(bytes, out.GetSize()));
		}
	}

	// Packages with stored and deflated members, a folder entry and a comment,
	// and a size-prefixed buffer as ".z" files and save data hold.
	void WriteZipSeeds(const fs::path& folder)
	{
		vek::test::ZipWriter stored;
		stored.AddStored("readme.txt", "a stored member\n");
		WriteSeed(folder, "stored.vekpak", stored.Build());

		vek::test::ZipWriter mixed;
		// The run of 200 equal letters gives deflate something to shorten, so the member holds
		// back references and not just literal bytes.
		mixed.AddDeflated("Definitions/items.xml", std::string(200, 'x') + "<Items><Item Name=\"a\"/></Items>");
		// In a zip package a folder is an entry without content whose name ends in a slash, so the
		// slash has to stay.
		mixed.AddStored("Textures/", "");
		// The length is given because the first byte is zero: built from the bare literal, the
		// string would end there and the member would be empty.
		mixed.AddStored("Textures/one.bin", std::string("\x00\x01\x02\x03", 4));
		mixed.archiveComment = "seed";
		WriteSeed(folder, "mixed.vekpak", mixed.Build());

		// The phrase comes three times, so the compressed form has repeats to refer back to.
		const std::string text = "size-prefixed buffer, size-prefixed buffer, size-prefixed buffer";
		vek::SharedByteArray packed;
		std::size_t packedSize = 0;
		if (!vek::CompressBuffer(text.size(), reinterpret_cast<const unsigned char*>(text.data()), packedSize, packed))
			throw std::runtime_error("cannot compress the size-prefixed seed");
		WriteSeed(folder, "buffer.z", std::string(reinterpret_cast<const char*>(packed.get()), packedSize));
	}

	// Pictures of several colour types and depths, one interlaced, one with a
	// palette and its transparency.
	void WritePngSeeds(const fs::path& folder)
	{
		std::vector<uint8_t> rgba;
		// 64 samples, four for each of the 16 pixels. The cast wraps at 256: sample 15 is 255,
		// sample 16 is 272 and becomes 16. Alpha varies as well, starting with 51, 119, 187, 255.
		for (int i = 0; i < 4 * 4 * 4; ++i)
			rgba.push_back(static_cast<uint8_t>(i * 17));
		WriteSeed(folder, "rgba.png", vek::test::EncodePng(PngImage::FromBytes(4, 4, PngColor::RGBA, rgba)));

		PngImage palette;
		palette.width = 3;
		palette.height = 2;
		palette.color = PngColor::Palette;
		// Six indexes for 3 by 2 pixels, each below the three palette entries that follow.
		palette.samples = {0, 1, 2, 2, 1, 0};
		palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
		// One entry fewer than the palette has. PNG allows the transparency list to be shorter and
		// takes the remaining colours, here blue, as opaque.
		palette.paletteAlpha = {0, 128};
		WriteSeed(folder, "palette.png", vek::test::EncodePng(palette));

		PngImage grey;
		grey.width = 5;
		grey.height = 3;
		grey.color = PngColor::Grey;
		grey.bitDepth = 16;
		grey.interlaced = true;
		// 15 samples for 5 by 3 pixels, the largest 14 * 4000 = 56000, which still fits 16 bits.
		// In a picture this small the third interlace pass, which starts at row 4 counted from 0,
		// has no pixels at all, so the reader also meets an empty pass.
		for (int i = 0; i < 15; ++i)
			grey.samples.push_back(static_cast<uint16_t>(i * 4000));
		WriteSeed(folder, "grey16-interlaced.png", vek::test::EncodePng(grey));

		PngImage bits;
		// Nine pixels of one bit don't fill whole bytes: each row takes two bytes, and the last
		// seven bits are padding.
		bits.width = 9;
		bits.height = 2;
		bits.color = PngColor::Grey;
		bits.bitDepth = 1;
		// 18 samples in two rows of nine. As nine is odd, the alternation carries over and the
		// second row starts with 0 where the first starts with 1.
		bits.samples = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
		bits.transparentColor = std::array<uint16_t, 3>{1, 0, 0};
		WriteSeed(folder, "grey1-transparent.png", vek::test::EncodePng(bits));
	}

	// A font with a page name, glyphs in code order and a kerning pair, and one
	// with empty tables.
	void WriteFontSeeds(const fs::path& folder)
	{
		vek::FontFileData font;
		font.lineHeight = 18;
		font.defaultCode = '?';
		font.pageName = "seed_0.png";
		float x = 0.0f;
		// The codes rise from 32 over 63, 65 and 86 to 228. The list includes '?', set as the
		// default code above, and both letters of the kerning pair below, so every reference
		// inside the font finds its glyph.
		for (std::uint32_t code : {std::uint32_t(' '), std::uint32_t('?'), std::uint32_t('A'), std::uint32_t('V'),
				 std::uint32_t(0xE4)})
		{
			// x moves on by 10 per glyph, from 0 to 40, so no two glyphs have the same place.
			font.glyphs.push_back({code, x, 0.0f, 9.0f, 14.0f, 0.5f, 2.0f, 10.0f});
			x += 10.0f;
		}
		font.kerning.push_back({vek::FontKerningKey('A', 'V'), -1.5f});
		const std::vector<unsigned char> bytes = vek::WriteFontFileData(font);
		WriteSeed(folder, "glyphs.fnt", std::string(bytes.begin(), bytes.end()));

		const std::vector<unsigned char> empty = vek::WriteFontFileData(vek::FontFileData{});
		WriteSeed(folder, "empty.fnt", std::string(empty.begin(), empty.end()));
	}

	// Tile flag grids: empty, one row, and a few rows of varied flags.
	void WriteTileMaskSeeds(const fs::path& folder)
	{
		// The size goes into the file name, as in grid7x4.bin, so each size may appear once.
		const vek::iVector2 sizes[] = {{0, 0}, {5, 1}, {7, 4}};
		for (const vek::iVector2 size : sizes)
		{
			vek::ByteGrid grid;
			grid.Resize(size);
			// The multiplication spreads the values over the whole byte and wraps: in the 7 by 4
			// grid cell 6 gets 222 and cell 7 gets 259 - 256 = 3. The empty grid skips the loop
			// and saves its size alone.
			for (std::size_t i = 0; i < grid.GetCellCount(); ++i)
				grid.GetCells()[i] = static_cast<uint8_t>(i * 37u);
			vek::OutputArchive out(0);
			grid.WriteChunk(out);
			const auto* bytes = reinterpret_cast<const char*>(out.GetData());
			WriteSeed(folder, "grid" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".bin",
				std::string(bytes, out.GetSize()));
		}
	}
}

namespace
{
	// One component of each type with every saved field away from its
	// default, names twice so that the second is a back reference, behind
	// the byte that picks its type.
	template<std::size_t I>
	using ComponentDataType = std::tuple_element_t<I, vek::fuzz::ComponentDataTypes>;

	template<std::size_t I, class T>
	void WriteComponentDataSeed(const fs::path& folder, const T& sample, uint8_t saveKind = 0)
	{
		// Inserting or reordering types shifts the positions; this stops the build instead of
		// letting a seed carry another type's number.
		static_assert(std::is_same_v<T, ComponentDataType<I>>, "the byte must pick the sample's type");
		vek::OutputArchive out;
		// Type and save kind share one byte. With 45 types, type 8 in kind 2 gives 8 + 2 * 45 =
		// 98, and the largest, type 44 in kind 2, gives 134. At 86 types kind 2 would no longer
		// fit: 85 + 2 * 86 = 257.
		out.WriteRaw1(static_cast<unsigned char>(I + saveKind * vek::fuzz::ComponentDataTypeCount));
		sample.SaveData(out, saveKind);
		sample.SaveData(out, saveKind);
		WriteSeed(folder, "type" + std::to_string(I) + ".bin",
			std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
	}

	// The samples use numbers of different widths on purpose-built fields: 300 doesn't fit one
	// byte, 70000 doesn't fit two, and 0x10000000 needs 29 bits. Negative numbers appear as well,
	// in offsets, tiles and counters. The last argument, where given, is the save kind; without it
	// the seed is of kind 0.
	void WriteComponentDataSeeds(const fs::path& folder)
	{
		using namespace vek;
		// One interned name serves many of the samples below, each of which goes into an archive
		// of its own.
		const mapped_const_string_ref name = InternString("patch_seed");

		ActorComponent actor;
		actor.spawnZonePatch = name;
		actor.spawnZoneId = 300;
		WriteComponentDataSeed<0>(folder, actor);

		DeathCharacterComponent death;
		death.stageTimer = 0.25f;
		death.deathStage = 3;
		WriteComponentDataSeed<1>(folder, death);

		PodiumComponent podium;
		podium.frontEntity = 70000;
		podium.used = true;
		WriteComponentDataSeed<2>(folder, podium);

		PickupComponent pickup;
		pickup.scatterTime = 1.0f;
		pickup.editorPickup = name;
		pickup.extraOrb = true;
		pickup.bobTime = 2.0f;
		WriteComponentDataSeed<3>(folder, pickup);

		PlayerMovementComponent playerMovement;
		playerMovement.jumpHeld = true;
		playerMovement.speedHistoryIndex = 5;
		playerMovement.ladder = 200;
		playerMovement.hook = 0x10000000u;
		playerMovement.hookUsed = true;
		playerMovement.pushDirection = {-1, 1};
		playerMovement.steampackInput = true;
		WriteComponentDataSeed<4>(folder, playerMovement);

		PlayerComponent player;
		player.aimDirection = {0.0f, -1.0f};
		player.carrying = true;
		player.carryAnimationInput = name;
		player.walkSpeedMultiplier = 0.5f;
		WriteComponentDataSeed<5>(folder, player);

		EditorComponent editor;
		editor.name = "door_seed";
		WriteComponentDataSeed<6>(folder, editor);

		EditorShapeComponent shape;
		shape.name = "zone_seed";
		shape.patch = name;
		shape.id = 129;
		shape.kind = EditorShapeKind::Rectangle;
		shape.size = {240.0f, 120.0f};
		WriteComponentDataSeed<7>(folder, shape);

		CombineComponent combine;
		// Three tiles in an L shape. The bounds below are set by hand and have to enclose them: x
		// from 4 to 5, y from 2 to 3. Tile (5, 3) lies inside the bounds but isn't in the set, so
		// bounds and tiles differ.
		for (const iVector2 tile : {iVector2{4, 2}, iVector2{5, 2}, iVector2{4, 3}})
			combine.region.tiles.Insert(tile);
		combine.region.min = {4, 2};
		combine.region.max = {5, 3};
		combine.boundsShape = true;
		combine.overridesTileFlags = true;
		combine.textureOffset = {1.5f, -0.25f};
		WriteComponentDataSeed<8>(folder, combine, 2);

		DropComponent drop;
		drop.disableXpDrop = true;
		drop.disableEntityDrop = true;
		WriteComponentDataSeed<9>(folder, drop);

		HealthComponent health;
		health.health = 12.5f;
		health.lastAttacker = 300;
		health.lastHitPoke = true;
		health.lastDamageType = name;
		health.armor = InternString("armor_seed");
		WriteComponentDataSeed<10>(folder, health, 2);

		AttackComponent attack;
		// Indexing the map creates the entry, and its name is then set to the same string as its
		// key. The reference isn't used again after GetOrAddWeapon below, so it doesn't matter
		// whether that call moves entries.
		AttackComponent::WeaponInfo& state = attack.weaponInfos[name];
		state.name = name;
		state.comboIndex = 2;
		state.disabled = true;
		attack.GetOrAddWeapon(name).windup = 1.0f;
		attack.killCount = 3;
		WriteComponentDataSeed<11>(folder, attack, 1);

		DoorComponent door;
		door.destinationLevel = "patch_seed";
		door.requiredQuest = "quest_seed";
		door.exitDistance = -60.0f;
		door.ladder = true;
		WriteComponentDataSeed<12>(folder, door);

		BossSentinelComponent sentinel;
		sentinel.script.phaseIndex = 4;
		sentinel.script.stepIndex = 9;
		sentinel.fight.vulnerableArmor = InternString("default");
		sentinel.fight.target = 300;
		sentinel.hit = true;
		sentinel.attackCount = 2;
		WriteComponentDataSeed<13>(folder, sentinel);

		BossPriestComponent priest;
		priest.script.phaseIndex = 2;
		priest.fight.shieldEffectEntity = 70000;
		WriteComponentDataSeed<14>(folder, priest, 1);

		BossColossusComponent colossus;
		colossus.fight.vulnerableArmor = InternString("colossus");
		colossus.stage = 3;
		colossus.moveTarget = {120.0f, -60.0f};
		colossus.countdown = 1.5f;
		WriteComponentDataSeed<15>(folder, colossus, 2);

		VisualEffectComponent effect;
		effect.shakeTimer = 0.3f;
		effect.shakeEasing = MathTools::InvLinear;
		effect.blinking = true;
		effect.invisible = true;
		effect.invisibility = 0.5f;
		WriteComponentDataSeed<16>(folder, effect, 2);

		CrusherComponent crusher;
		crusher.basePosition = {240.0f, 360.0f};
		crusher.cycleTime = 0.5f;
		crusher.totalTime = 3.0f;
		crusher.triggered = true;
		WriteComponentDataSeed<17>(folder, crusher);

		GhostComponent ghost;
		ghost.moveTarget = {120.0f, -60.0f};
		ghost.possessTarget = 300;
		ghost.possessState = 2;
		WriteComponentDataSeed<18>(folder, ghost);

		PossessComponent possess;
		possess.ghost = 70000;
		possess.permanentAlarm = true;
		possess.roamAreaScale = 2.0f;
		WriteComponentDataSeed<19>(folder, possess);

		RoamingComponent roaming;
		roaming.roamOrigin = 600.0f;
		roaming.enableRoaming = false;
		WriteComponentDataSeed<20>(folder, roaming);

		SpawnerComponent spawner;
		spawner.livingSpawns = {0, 300, 70000};
		spawner.entityOverride = name;
		spawner.maxCount = 3;
		spawner.forceGlobalTimer = true;
		WriteComponentDataSeed<21>(folder, spawner);

		FuseComponent fuse;
		fuse.triggered = true;
		fuse.fuseTimer = 1.5f;
		WriteComponentDataSeed<22>(folder, fuse);

		TurretComponent turret;
		turret.active = false;
		WriteComponentDataSeed<23>(folder, turret);

		BehaviorComponent behavior;
		behavior.states.resize(2);
		// Ten bytes, and top is set to 10 to agree with them; change both together. The second
		// state stays as resize made it, so the record holds a filled and an unfilled state.
		behavior.states[0].data = {3, 2, 0, 0, 4, 0, 0, 0, 9, 9};
		behavior.states[0].top = 10;
		behavior.states[0].nodeIndex = 1;
		behavior.states[0].lastResult = BehaviorResult::Success;
		behavior.eventPrograms = {1};
		behavior.registers.emplace(uint8_t{0}, 300u);
		behavior.registers.emplace(uint8_t{7}, 0x10000000u);
		behavior.timeLeft = 0.5f;
		behavior.nodeCounter = 2;
		WriteComponentDataSeed<24>(folder, behavior, 1);

		RigidCharacterComponent character;
		character.hideLightInFoW = true;
		character.depth = -2.5f;
		character.hidden = true;
		WriteComponentDataSeed<25>(folder, character, 1);

		// Pending names and saved machine entries, written as the record
		// holds them: the writer needs running machines.
		{
			OutputArchive out;
			// 26 + 2 * 45 = 116, the same scheme as in WriteComponentDataSeed, for save kind 2.
			// Nothing here checks that 26 is still the right position, so a change in the order of
			// the types has to be carried over by hand.
			out.WriteRaw1(static_cast<unsigned char>(26 + 2 * fuzz::ComponentDataTypeCount));
			// Written twice into one archive, like the two SaveData calls of the other types. The
			// order and the counts follow the component's record, and the compiler can't tell when
			// that record changes.
			for (int copy = 0; copy < 2; ++copy)
			{
				out.WriteVarint(1);
				out.WritePooledString(name);
				out.WriteVarint(1);
				out.WritePooledString("hop");
				out.WriteVarint(2);
				out.WritePooledString("Walk");
				// The number of input bytes that follow; it has to match the size of the array.
				out.WriteVarint(3);
				const unsigned char inputs[3] = {1, 0, 1};
				out.WriteBytes(inputs, 3);
				out.WritePooledString("");
				out.WriteVarint(0);
			}
			WriteSeed(folder, "type26.bin", std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
		}

		TextureComponent texture;
		texture.textureName = name;
		WriteComponentDataSeed<27>(folder, texture);

		TileDecalComponent decal;
		decal.offset = {-70.0f, 0.0f};
		WriteComponentDataSeed<28>(folder, decal);

		TileDamageComponent damage;
		damage.health = 0.25f;
		WriteComponentDataSeed<29>(folder, damage);

		ProjectileComponent projectile;
		projectile.ownerId = 300;
		projectile.ownerDefinitionName = name;
		projectile.weaponName = InternString("weapon_seed");
		projectile.age = 1.5f;
		projectile.lastPosition = {10.0f, -20.0f};
		projectile.rootOwner = 70000;
		WriteComponentDataSeed<30>(folder, projectile);

		AudioComponent audio;
		audio.musicEnabled = false;
		WriteComponentDataSeed<31>(folder, audio);

		ScreenParticleEffectComponent screenEffect;
		screenEffect.active = true;
		screenEffect.particleEffect = name;
		WriteComponentDataSeed<32>(folder, screenEffect);

		LightComponent light;
		light.hideLightInFoW = true;
		WriteComponentDataSeed<33>(folder, light);

		ForceGeneratorComponent generator;
		generator.announceOffPending = false;
		generator.strength = 0.5f;
		generator.falloffStart = 120.0f;
		generator.falloffEnd = 360.0f;
		generator.width = 180.0f;
		WriteComponentDataSeed<34>(folder, generator);

		ConveyorComponent conveyor;
		conveyor.on = false;
		conveyor.strengthRamp = 0.375f;
		WriteComponentDataSeed<35>(folder, conveyor);

		RopeComponent rope;
		rope.points = {{10.0f, -20.0f}, {240.0f, 0.5f}};
		WriteComponentDataSeed<36>(folder, rope);

		MinimapComponent minimap;
		minimap.disableMapPing = true;
		WriteComponentDataSeed<37>(folder, minimap);

		GateComponent gate;
		gate.open = true;
		WriteComponentDataSeed<38>(folder, gate);

		TeleportComponent teleport;
		teleport.elapsed = 0.25f;
		teleport.cooldownLeft = 3.5f;
		teleport.targetTile = {-4, 70000};
		teleport.teleporting = true;
		teleport.firedAlongAxis = true;
		teleport.disabled = true;
		WriteComponentDataSeed<39>(folder, teleport);

		InteractableComponent interactable;
		interactable.on = true;
		interactable.hasConversation = true;
		interactable.timer = -0.5f;
		interactable.resetTime = 2.0f;
		interactable.actionParameter = name;
		interactable.interactionRequested = true;
		interactable.activeEffectId = 300;
		interactable.toucherId = 70000;
		WriteComponentDataSeed<40>(folder, interactable, 2);

		BlockerComponent blocker;
		blocker.blockerEntityId = 300;
		blocker.state = BlockerStateEnum::Unblocked;
		WriteComponentDataSeed<41>(folder, blocker);

		EmbeddedComponent embedded;
		embedded.tilePosition = {12, 7};
		WriteComponentDataSeed<42>(folder, embedded, 1);

		TextComponent text;
		text.text = "+5";
		text.timeLeft = 0.75f;
		WriteComponentDataSeed<43>(folder, text, 2);

		SpreadComponent spread;
		spread.spreadsLeft = -3;
		WriteComponentDataSeed<44>(folder, spread);
		// Counts the types, not the calls above: a new type stops the build here until the number
		// is raised, and its seed has to be added in the same step.
		static_assert(fuzz::ComponentDataTypeCount == 45, "a seed for every type");
	}
}

namespace
{
	// A fresh state and one with entries in every nested record, as a save
	// holds them.
	void WritePersistentSeeds(const fs::path& folder)
	{
		// Comes before the first state is built or filled. WriteSaveSlotSeeds calls it again later
		// in the same run, so it has to stand being called twice.
		vek::fuzz::LoadPersistentDefinitions();
		for (const bool full : {false, true})
		{
			vek::Persistent state;
			if (full)
				vek::fuzz::FillSampleState(state);
			vek::OutputArchive out;
			state.Write(out);
			WriteSeed(folder, full ? "full.bin" : "fresh.bin",
				std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
		}
	}
}

namespace
{
	// Behind the byte that picks the reader: behaviour events of a few
	// entities, and a list of every sequence kind with one finished entry.
	void WriteSavedListSeeds(const fs::path& folder)
	{
		// Puts the kind byte in front of the archive's bytes: 0 for events, 1 for sequences. The
		// string is built from a count and a character because a zero byte in a plain literal
		// would give an empty string.
		const auto seed = [&](const std::string& name, char kind, const vek::OutputArchive& out) {
			WriteSeed(folder, name, std::string(1, kind) + std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
		};
		vek::BehaviorEventMap events;
		// The ids 1, 130 and 70000 go in with 3, 390 and 210000, so ids and values both come in
		// one, two and three bytes.
		for (vek::EntityId id : {1u, 130u, 70000u})
			events.Insert(id, id * 3u);
		vek::OutputArchive behaviors(0);
		vek::WriteBehaviorEvents(behaviors, events);
		seed("events.bin", 0, behaviors);

		vek::SequenceList list;
		for (const char* kind : {"Death", "EndGame", "enter_door", "exit_door", "conversation", "gain_ability",
				 "SteamPack", "zevivav_teleport", "wait", "WalkTo"})
		{
			// The shared pointer takes over what the registry creates. The next line writes
			// through it, so every name in the list has to be one the registry knows, in exactly
			// this spelling.
			list.push_back(std::shared_ptr<vek::Sequence>(vek::SequenceRegistry::Create(kind)));
			list.back()->label = kind;
		}
		vek::OutputArchive sequences(0);
		vek::SaveSequenceList(list, sequences);
		seed("sequences.bin", 1, sequences);
	}
}

namespace
{
	// Copies the archive's content by its size, as zero bytes are part of it. The copy doesn't
	// depend on the archive afterwards.
	std::string Bytes(const vek::OutputArchive& out)
	{
		return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
	}

	// The two entities of the target's world, saved in each save kind.
	void WriteEntitySaveSeeds(const fs::path& folder)
	{
		// Static, so the world is built on the first call and outlives the system that is
		// populated from it.
		static const vek::fuzz::EntitySaveWorld world;
		vek::EntitySystem system;
		world.Populate(system);
		// Relies on Populate having given entity 1 a CounterComponent, since the result is
		// dereferenced at once.
		auto& counter = *system.GetComponent<vek::fuzz::CounterComponent>(1);
		counter.count = 70000;
		counter.flag = true;
		const std::vector<vek::Entity*> entities{system.GetComponent<vek::Entity>(1), system.GetComponent<vek::Entity>(2)};
		// Each kind gets an archive of its own, so every file can be read alone and none refers to
		// names written for another kind.
		for (uint8_t kind = 0; kind < 3; ++kind)
		{
			vek::OutputArchive out;
			system.Save(entities, kind, out);
			WriteSeed(folder, "kind" + std::to_string(kind) + ".bin", Bytes(out));
		}
	}

	// Each motion component's data in each save kind, behind the byte that
	// picks the kind (every component of the target reads the same bytes).
	template<class T>
	void WriteMotionSeeds(const fs::path& folder, const char* name, const T& component)
	{
		// The leading byte and the kind passed to SaveData have to be the same value, or the
		// reader would expect another layout than the one written.
		for (uint8_t kind = 0; kind < 3; ++kind)
		{
			vek::OutputArchive out;
			out.WriteRaw1(kind);
			component.SaveData(out, kind);
			WriteSeed(folder, std::string(name) + std::to_string(kind) + ".bin", Bytes(out));
		}
	}

	void WriteMotionComponentSeeds(const fs::path& folder)
	{
		// Only this component is moved away from its defaults; the other three are saved as
		// constructed. Together they give twelve files, three per component, from movement0.bin to
		// wisp2.bin.
		vek::MovementComponent movement;
		movement.runSpeed = 300.0f;
		movement.onGround = true;
		movement.jumping = true;
		movement.knockbackVelocity = {-120.0f, 60.0f};
		movement.staggerTime = 0.5f;
		WriteMotionSeeds(folder, "movement", movement);
		WriteMotionSeeds(folder, "physics", vek::PhysicsComponent());
		WriteMotionSeeds(folder, "fly", vek::FlyMovementComponent());
		WriteMotionSeeds(folder, "wisp", vek::WispMovementComponent());
	}

	// Texts as the language files hold them, behind the two bytes that pick
	// the box and the alignment: plain words, a long word, line breaks,
	// colours, formats, images, indicators, an escaped brace and two-byte
	// characters.
	void WriteTextLayoutSeeds(const fs::path& folder)
	{
		// The first member becomes the file name, so it has to be unique. The accented letters
		// count as two bytes each only while this source is kept and compiled as UTF-8.
		const std::pair<const char*, std::string> texts[] = {
			{"plain", "Dig down to find the lost crystals."},
			{"long_word", "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b"},
			{"lines", "First line\nSecond line\n\nAfter a gap"},
			{"colour", "Sell {color 1,0.5,0,1}ore{color reset} for {color 0,1,0,1}money"},
			{"format", "{format heading}Title{format reset} and text"},
			{"image", "Press {image button_a} to jump {indicator a_jump} and {indicator_high a_dig}"},
			{"braces", "{{not a macro} and {unclosed"},
			{"latin", "Grüße aus der Höhle: ÄÖÜ ß é"},
			{"kerning", "AVAVAV VA AV"},
		};
		// Every text gets the same two leading bytes. They stay a separate string because a hex
		// escape takes in all hex digits after it: joined to a text starting with "A", the second
		// escape would swallow that letter.
		for (const auto& [name, text] : texts)
			WriteSeed(folder, std::string(name) + ".txt", std::string("\x50\x28", 2) + text);
	}

	// A weapon with names, switches and both damage records away from
	// their defaults, and a fresh one.
	void WriteWeaponRecordSeeds(const fs::path& folder)
	{
		vek::WeaponDefinition fresh;
		vek::OutputArchive plain;
		fresh.Write(plain);
		WriteSeed(folder, "fresh.bin", Bytes(plain));

		vek::WeaponDefinition weapon;
		weapon.nameStringId = vek::InternString("weapon_pickaxe");
		weapon.type = vek::InternString("melee");
		weapon.attackSound = vek::InternString("pickaxe_swing");
		weapon.attackAnimation = vek::InternString("Attack");
		weapon.onGround = true;
		weapon.hitMultipleTiles = true;
		weapon.autoAimDuringWindup = false;
		weapon.attackDirAngleOffset = 0.25f;
		weapon.bone = vek::InternString("hand_r");
		weapon.deflectProjectileStrength = 2;
		weapon.waterCostPerUse = 1.5f;
		weapon.range = 180.0f;
		weapon.damageFalloff = 0.5f;
		vek::OutputArchive full;
		weapon.Write(full);
		WriteSeed(folder, "pickaxe.bin", Bytes(full));
	}

	// The save folder of a seed writer that goes through the game's own
	// file code, removed with it.
	class SeedSaveFolder
	{
	public:
		// The process id in the path keeps two runs at the same time out of each other's folders.
		// Both folders are made before the file handler is pointed at them. That setting is shared
		// by the whole program, so only one SeedSaveFolder may be alive at a time; the next one
		// points the handler to its own folders.
		explicit SeedSaveFolder(const char* name)
			: root_(fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid())))
		{
			fs::create_directories(root_ / "Bundle");
			fs::create_directories(root_ / "Save");
			vek::FileHandler::Initialize((root_ / "Bundle").string(), (root_ / "Save").string());
		}
		~SeedSaveFolder() { fs::remove_all(root_); }
		// A copy would delete the folder in its destructor while the other object still uses it.
		SeedSaveFolder(const SeedSaveFolder&) = delete;
		SeedSaveFolder& operator=(const SeedSaveFolder&) = delete;

		std::string Read(const std::string& name) const
		{
			// A file that can't be opened gives an empty string, not an exception, so callers
			// check the result of saving before they read.
			std::ifstream in(root_ / "Save" / name, std::ios::binary);
			// Stream buffer iterators hand over each byte as it is; formatted reading would skip
			// white space.
			return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}

	private:
		fs::path root_;
	};

	// The file the settings handler stores, with every stored type (the
	// names the target declares), and one with a value of each in an odd form.
	void WriteSettingsFileSeeds(const fs::path& folder)
	{
		// Has to come before the handler saves, as it decides where the file lands. Being declared
		// first, it is also destroyed last, after the handler.
		const SeedSaveFolder save("vek_settings_seeds");
		using S = vek::SettingsHandler;
		vek::SettingsHandler settings;
		// The values are spelled with their exact types, such as int32_t and std::string, because
		// the type of the Variant is what this seed is about. Four settings are Persistent and two
		// Permanent, so both kinds of storage are in the file.
		settings.Register("Fuzz.Int", "", vek::Variant(int32_t{3}), S::Persistent, S::Public);
		settings.Register("Fuzz.Float", "", vek::Variant(0.5f), S::Persistent, S::Public);
		settings.Register("Fuzz.Text", "", vek::Variant(std::string("text")), S::Persistent, S::Public);
		settings.Register("Fuzz.Pair", "", vek::Variant(vek::fpVector2{1.0f, 2.0f}), S::Persistent, S::Public);
		settings.Register("Fuzz.Triple", "", vek::Variant(vek::fpVector3{1.0f, 2.0f, 3.0f}), S::Permanent, S::Public);
		settings.Register("Fuzz.Flag", "", vek::Variant(true), S::Permanent, S::Public);
		// The values are changed after registering, so that none equals its registered one when
		// the file is written. They are picked to be awkward as text: a negative number, a
		// fraction without an exact decimal form, characters XML has to escape, a very large
		// number and a negative zero.
		settings.Set("Fuzz.Int", vek::Variant(int32_t{-70000}));
		settings.Set("Fuzz.Float", vek::Variant(1.0f / 3.0f));
		settings.Set("Fuzz.Text", vek::Variant(std::string("a <quoted> & \"marked\" text")));
		settings.Set("Fuzz.Pair", vek::Variant(vek::fpVector2{-0.125f, 1e20f}));
		settings.Set("Fuzz.Triple", vek::Variant(vek::fpVector3{0.0f, -0.0f, 7.5f}));
		settings.Set("Fuzz.Flag", vek::Variant(false));
		if (!settings.Save())
			throw std::runtime_error("cannot save the settings seed");
		WriteSeed(folder, "settings.xml", save.Read(vek::SettingsHandler::StoredFile));
		// Written by hand, since these are forms the seed above doesn't have: a key nobody
		// registered, spaces around the numbers of a pair, letters after a number, and a setting
		// without a key.
		WriteSeed(folder, "unknown.xml",
			"<Settings><Setting Key=\"Fuzz.Unknown\" Value=\"1\"/><Setting Key=\"Fuzz.Pair\" Value=\" 3 , 4 \"/>"
			"<Setting Key=\"Fuzz.Int\" Value=\"12x\"/><Setting Value=\"no key\"/></Settings>");
	}

	// A fresh profile and one with entries in every nested record, as the
	// game session saves them, each behind the target's byte that leaves the
	// checksum as it is (0) or mends it (1).
	void WriteSaveSlotSeeds(const fs::path& folder)
	{
		vek::fuzz::LoadPersistentDefinitions();
		const SeedSaveFolder save("vek_save_slot_seeds");
		for (const bool full : {false, true})
		{
			vek::Persistent state;
			if (full)
				vek::fuzz::FillSampleState(state);
			// The clock moves on by a whole SaveInterval each time it is asked, so no two readings
			// are closer together than that and the session doesn't have to wait in real time. The
			// lambda holds a reference to now, which therefore has to be declared before the
			// session.
			double now = 100.0;
			vek::GameSession session([&now] { return now += vek::GameSession::SaveInterval; },
				[] { return vek::SaveNotificationPtr(); });
			// Both rounds save into slot 0, so the file is read back within the round, before the
			// next state replaces it.
			if (!session.Save(0, state))
				throw std::runtime_error("cannot save the save slot seed");
			const std::string file = save.Read(session.GetFileName(0));
			// The two seeds of a state differ in the first byte alone. It is built with a count
			// because a literal holding just a zero byte would make an empty string and the prefix
			// would be lost.
			WriteSeed(folder, full ? "full.dat" : "fresh.dat", std::string(1, '\0') + file);
			WriteSeed(folder, full ? "full_mended.dat" : "fresh_mended.dat", std::string(1, '\1') + file);
		}
	}

	// Every "Behavior" element of the tree's behaviour sources, one a file.
	void WriteBehaviorDefinitionSeeds(const fs::path& folder, const fs::path& tree)
	{
		// Counts on across both sources; starting again for the second would overwrite the files
		// of the first.
		int count = 0;
		for (const char* source : {"Bundle/Sources/Definitions/behaviors.xml", "Tests/Data/Behaviors/sample_behaviors.xml"})
		{
			pugi::xml_document document;
			if (!document.load_file((tree / source).c_str()))
				throw std::runtime_error(std::string("cannot read ") + source);
			// The path matches at any depth, so an element nested in another one would be written
			// twice: inside its parent and as a file of its own.
			for (const pugi::xpath_node& behavior : document.select_nodes("//Behavior"))
			{
				std::ostringstream text;
				behavior.node().print(text, "\t");
				WriteSeed(folder, "behavior" + std::to_string(count++) + ".xml", text.str());
			}
		}
		// Without this, a renamed element would leave the target with an empty seed folder and the
		// program would still report success.
		if (count == 0)
			throw std::runtime_error("no behaviour in the sources");
	}
}

// Both arguments are required. Returns 2 for a wrong call, 1 when any writer throws and 0 when all
// seeds are written.
int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: %s <folder> <source tree>\n", argv[0]);
		return 2;
	}
	try
	{
		const fs::path root = argv[1];
		// The seed folder is emptied and made while the argument is evaluated, so before its
		// writer starts. The targets are handled in turn: if one fails, those before it have new
		// seeds and those after it keep their old ones.
		WriteArchiveSeeds(MakeSeedFolder(root, "archive"));
		WriteZipSeeds(MakeSeedFolder(root, "zip"));
		WritePngSeeds(MakeSeedFolder(root, "png"));
		WriteFontSeeds(MakeSeedFolder(root, "font"));
		WriteTileMaskSeeds(MakeSeedFolder(root, "tile_mask"));
		WriteComponentDataSeeds(MakeSeedFolder(root, "component_data"));
		WritePersistentSeeds(MakeSeedFolder(root, "persistent"));
		WriteSavedListSeeds(MakeSeedFolder(root, "saved_lists"));
		WriteEntitySaveSeeds(MakeSeedFolder(root, "entity_save"));
		WriteMotionComponentSeeds(MakeSeedFolder(root, "motion_components"));
		WriteTextLayoutSeeds(MakeSeedFolder(root, "text_layout"));
		WriteWeaponRecordSeeds(MakeSeedFolder(root, "weapon_record"));
		WriteSettingsFileSeeds(MakeSeedFolder(root, "settings_file"));
		WriteSaveSlotSeeds(MakeSeedFolder(root, "save_slot"));
		WriteBehaviorDefinitionSeeds(MakeSeedFolder(root, "behavior_definition"), argv[2]);
		// Comes last, when every target folder named above exists, so each of them gets its
		// "found" folder even on a first run. After a failure above, this step is not reached and
		// the found inputs stay.
		EmptyFoundFolders(root);
	}
	catch (const std::exception& error)
	{
		std::fprintf(stderr, "vek_fuzz_seeds: %s\n", error.what());
		return 1;
	}
	return 0;
}
