#include "BundleGameFixture.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Desktop/Graphics/ImageFileHelper.h"
#include "Game/Definitions/AbilityIconDefinition.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/EffectComponentDefinition.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;

		// A decoded picture of the built bundle, four channels.
		struct Picture
		{
			int width = 0;
			int height = 0;
			std::vector<unsigned char> rgba;

			const unsigned char* At(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
		};

		// Empty when the file is missing or no PNG.
		Picture Read(const std::string& path)
		{
			SharedByteArray buffer;
			ImageInfo info;
			Picture picture;
			if (!ReadPng(path, buffer, info) || info.channels < 3)
				return picture;
			picture.width = info.bufferWidth;
			picture.height = info.bufferHeight;
			picture.rgba.resize(std::size_t(picture.width) * picture.height * 4);
			for (std::int64_t i = 0; i < std::int64_t(picture.width) * picture.height; ++i)
			{
				const unsigned char* p = buffer.get() + i * info.channels;
				for (int c = 0; c < 3; ++c)
					picture.rgba[std::size_t(i) * 4 + c] = p[c];
				picture.rgba[std::size_t(i) * 4 + 3] = info.channels == 4 ? p[3] : 255;
			}
			return picture;
		}

		double Luminance(const unsigned char* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; }

		// The standard deviation of the luminance over the inside of one
		// 120-pixel variant, its lit and shaded edges left out: the
		// material's own structure.
		double LuminanceSpread(const Picture& picture, int left, int top)
		{
			double sum = 0.0;
			double squares = 0.0;
			for (int y = top + 12; y < top + 108; ++y)
				for (int x = left + 12; x < left + 108; ++x)
				{
					const double l = Luminance(picture.At(x, y));
					sum += l;
					squares += l * l;
				}
			const double n = 96.0 * 96.0;
			return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
		}

		// The mean absolute difference of two variants' luminance.
		double VariantDistance(const Picture& picture, int ax, int ay, int bx, int by)
		{
			double sum = 0.0;
			for (int y = 0; y < 120; ++y)
				for (int x = 0; x < 120; ++x)
					sum += std::abs(Luminance(picture.At(ax + x, ay + y)) - Luminance(picture.At(bx + x, by + y)));
			return sum / (120.0 * 120.0);
		}

		int OpaquePixels(const Picture& picture, int left, int top, int width, int height)
		{
			int opaque = 0;
			for (int y = top; y < std::min(top + height, picture.height); ++y)
				for (int x = left; x < std::min(left + width, picture.width); ++x)
					opaque += picture.At(x, y)[3] >= 128 ? 1 : 0;
			return opaque;
		}

		std::string ReadText(const fs::path& path)
		{
			std::ifstream in(path, std::ios::binary);
			std::ostringstream text;
			text << in.rdbuf();
			return text.str();
		}

		// The pictures of the demo as the build drew them, read as the files
		// they are: no tile is flat, no icon a screen names is missing.
		class BundlePicturesTest : public test::BundleGameFixture
		{
		};

		// Every tile of every tileset: each 120-pixel variant its picture holds
		// has structure (its luminance varies), and no two variants are the
		// same picture, so that a wall does not repeat tile by tile.
		TEST_F(BundlePicturesTest, EveryTileHasStructureAndItsVariantsDiffer)
		{
			// Luminance out of 255: a flat fill with a sparse speckle stays
			// below it.
			constexpr double Spread = 5.0;
			constexpr double Apart = 3.0;
			const std::regex file(R"re(<Tile\s[^>]*File="([^"]+)")re");
			int tiles = 0;
			for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VEK_BUILT_BUNDLE_DIR) / "Tiles"))
			{
				if (entry.path().extension() != ".xml")
					continue;
				const std::string text = ReadText(entry.path());
				for (std::sregex_iterator it(text.begin(), text.end(), file), end; it != end; ++it)
				{
					const std::string path = "Tiles/" + (*it)[1].str();
					SCOPED_TRACE(path);
					const Picture picture = Read(path);
					ASSERT_GT(picture.width, 0) << "no picture";
					ASSERT_EQ(picture.width % 120, 0);
					ASSERT_EQ(picture.height % 120, 0);
					++tiles;
					std::vector<std::pair<int, int>> variants;
					for (int y = 0; y < picture.height; y += 120)
						for (int x = 0; x < picture.width; x += 120)
							variants.emplace_back(x, y);
					EXPECT_GE(variants.size(), 2u) << "a single picture repeats tile by tile";
					for (const auto& [x, y] : variants)
						EXPECT_GT(LuminanceSpread(picture, x, y), Spread) << "the variant at " << x << ", " << y;
					for (std::size_t a = 0; a < variants.size(); ++a)
						for (std::size_t b = a + 1; b < variants.size(); ++b)
							EXPECT_GT(VariantDistance(picture, variants[a].first, variants[a].second,
										  variants[b].first, variants[b].second),
								Apart)
								<< "variants " << a << " and " << b << " are alike";
				}
			}
			EXPECT_GT(tiles, 0) << "no tileset named a tile picture";
		}

		// The effect entity's particle effects, each by the name of the effect
		// of the set it makes; empty when the entity is missing or plays none.
		std::vector<std::string> ParticleEffectsOf(const mapped_const_string_ref& entity)
		{
			std::vector<std::string> names;
			const auto* definition = static_cast<const EntityDefinition*>(
				DefinitionTable<EntityDefinition>::Instance().FindByName(entity.c_str()));
			if (definition == nullptr)
				return names;
			for (const ComponentRecord& record : definition->records)
				if (record.type == EffectComponent::ComponentTypeIndex && record.definition)
					for (const auto& entry :
						static_cast<const EffectComponentDefinition&>(*record.definition).particleEffects)
						if (entry.definition)
							names.push_back(entry.definition->GetParticleEffect().ToStdString());
			return names;
		}

		// The component record of the type in the entity definition, or null.
		template<class Component>
		const typename Component::DefinitionType* RecordOf(const EntityDefinition& entity)
		{
			for (const ComponentRecord& record : entity.records)
				if (record.type == Component::ComponentTypeIndex && record.definition)
					return static_cast<const typename Component::DefinitionType*>(record.definition.get());
			return nullptr;
		}

		// The materials of the resources the rock holds, by the resource's
		// entity (empty for one of no material, the abstract template too):
		// what a pick digs into where ore lies.
		std::map<std::string, std::string> OreMaterials()
		{
			std::map<std::string, std::string> ores;
			for (const EntityDefinition& entity : DefinitionTable<EntityDefinition>::Instance())
			{
				const EmbeddedComponentDefinition* embedded = RecordOf<EmbeddedComponent>(entity);
				if (embedded == nullptr || embedded->specialType != SpecialEmbeddedType::Resource)
					continue;
				const PhysicsComponentDefinition* physics = RecordOf<PhysicsComponent>(entity);
				ores[entity.name.ToStdString()] = physics ? physics->material.ToStdString() : std::string();
			}
			return ores;
		}

		// Every material the tilesets give their tiles, and every ore buried in
		// them, shows the pick's work: a hit that bites throws an effect, a hit
		// the material blocks another, a broken tile a third. Each is an effect
		// entity playing effects of the set whose pictures are drawn. Dirt, rock
		// and each ore throw debris and burst in pictures of their own, and a
		// blocked hit is not mistaken for any of them.
		TEST_F(BundlePicturesTest, EveryTileMaterialShowsThePicksHitsInPicturesOfItsOwn)
		{
			const std::regex material(R"re(<Tile\s[^>]*Material="([^"]+)")re");
			std::set<std::string> materials;
			for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VEK_BUILT_BUNDLE_DIR) / "Tiles"))
			{
				if (entry.path().extension() != ".xml")
					continue;
				const std::string text = ReadText(entry.path());
				for (std::sregex_iterator it(text.begin(), text.end(), material), end; it != end; ++it)
					materials.insert((*it)[1].str());
			}
			ASSERT_TRUE(materials.count("dirt") && materials.count("rock") && materials.count("bedrock"))
				<< testing::PrintToString(materials);
			const std::map<std::string, std::string> ores = OreMaterials();
			for (const char* ore : {"copper", "iron", "amethyst"})
			{
				ASSERT_TRUE(ores.count(ore)) << ore << " is no resource buried in the rock";
				EXPECT_FALSE(ores.at(ore).empty()) << ore << " names no material its debris could show";
			}
			for (const auto& [ore, made] : ores)
				if (!made.empty())
					materials.insert(made);
			const mapped_const_string_ref anyTheme;
			const mapped_const_string_ref pickaxe = InternString("pickaxe");
			const std::regex texture(R"re(<Name>Texture</Name><Value>([^<]+)</Value>)re");
			const auto shown = [&](const std::string& what, const mapped_const_string_ref& entity) {
				SCOPED_TRACE(what + " " + entity.ToStdString());
				ASSERT_FALSE(entity.empty()) << "names no effect";
				const std::vector<std::string> effects = ParticleEffectsOf(entity);
				ASSERT_FALSE(effects.empty()) << "is no entity that plays a particle effect";
				for (const std::string& effect : effects)
				{
					const std::string text = ReadText(fs::path(VEK_BUILT_BUNDLE_DIR) / "Effects" / (effect + ".pe"));
					ASSERT_FALSE(text.empty()) << "no file Effects/" << effect << ".pe";
					int pictures = 0;
					for (std::sregex_iterator it(text.begin(), text.end(), texture), end; it != end; ++it, ++pictures)
					{
						const Picture picture = Read("Effects/" + (*it)[1].str());
						EXPECT_GT(OpaquePixels(picture, 0, 0, picture.width, picture.height), 0)
							<< effect << " draws " << (*it)[1].str() << ", which is missing or transparent";
					}
					EXPECT_GT(pictures, 0) << effect << " names no picture";
				}
			};
			const auto& table = DefinitionTable<MaterialDefinition>::Instance();
			for (const std::string& name : materials)
			{
				const auto* found = static_cast<const MaterialDefinition*>(table.FindByName(name.c_str()));
				ASSERT_NE(found, nullptr) << "no material " << name;
				shown(name + "'s hit", found->GetHitEffect(anyTheme, pickaxe, false));
				shown(name + "'s blocked hit", found->GetHitEffect(anyTheme, pickaxe, true));
				shown(name + "'s broken tile", found->GetDestroyEffect(anyTheme));
			}
			const auto hit = [&](const char* name, bool blocked) {
				return static_cast<const MaterialDefinition*>(table.FindByName(name))
					->GetHitEffect(anyTheme, pickaxe, blocked);
			};
			const auto burst = [&](const std::string& name) {
				return static_cast<const MaterialDefinition*>(table.FindByName(name.c_str()))->GetDestroyEffect(anyTheme);
			};
			std::vector<std::string> own{"dirt", "rock"};
			for (const auto& [ore, made] : ores)
				if (!made.empty())
					own.push_back(made);
			for (std::size_t a = 0; a < own.size(); ++a)
			{
				EXPECT_NE(hit(own[a].c_str(), true), hit(own[a].c_str(), false))
					<< "a blocked hit on " << own[a] << " looks like one that bites";
				for (std::size_t b = a + 1; b < own.size(); ++b)
				{
					EXPECT_NE(hit(own[a].c_str(), false), hit(own[b].c_str(), false))
						<< own[a] << " and " << own[b] << " throw the same debris";
					EXPECT_NE(burst(own[a]), burst(own[b])) << own[a] << " and " << own[b] << " burst alike";
				}
			}
		}

		// The player's feet raise the dust of the ground it walks and lands
		// on: the ground's materials key their dust on the player's own
		// material, and dirt, rock and bedrock each raise a dust of their own.
		TEST_F(BundlePicturesTest, FeetRaiseTheDustOfTheGroundTheyTread)
		{
			const EntityDefinition* player = static_cast<const EntityDefinition*>(
				DefinitionTable<EntityDefinition>::Instance().FindByName("player"));
			ASSERT_NE(player, nullptr);
			const PhysicsComponentDefinition* physics = RecordOf<PhysicsComponent>(*player);
			ASSERT_NE(physics, nullptr);
			ASSERT_FALSE(physics->material.empty()) << "the player is of no material: no ground raises dust under it";
			const auto& table = DefinitionTable<MaterialDefinition>::Instance();
			const mapped_const_string_ref anyTheme;
			std::vector<std::pair<mapped_const_string_ref, mapped_const_string_ref>> dusts;
			for (const char* name : {"dirt", "rock", "bedrock"})
			{
				SCOPED_TRACE(name);
				const auto* ground = static_cast<const MaterialDefinition*>(table.FindByName(name));
				ASSERT_NE(ground, nullptr);
				const mapped_const_string_ref walk = ground->GetWalkEffect(anyTheme, physics->material);
				const mapped_const_string_ref land = ground->GetLandEffect(anyTheme, physics->material, false);
				EXPECT_FALSE(ParticleEffectsOf(walk).empty()) << "a step raises nothing";
				EXPECT_FALSE(ParticleEffectsOf(land).empty()) << "a landing raises nothing";
				for (const auto& [otherWalk, otherLand] : dusts)
				{
					EXPECT_NE(walk, otherWalk);
					EXPECT_NE(land, otherLand);
				}
				dusts.emplace_back(walk, land);
			}
		}

		// Every ladder the levels can place is drawn where it stands: its
		// combined region lays the ladder's picture on each of its tiles.
		TEST_F(BundlePicturesTest, EveryLadderIsDrawnOnTheTilesItCovers)
		{
			int ladders = 0;
			for (const EntityDefinition& entity : DefinitionTable<EntityDefinition>::Instance())
			{
				const auto record = [&entity](int32_t type) -> const ComponentRecord* {
					for (const ComponentRecord& r : entity.records)
						if (r.type == type)
							return &r;
					return nullptr;
				};
				if (record(LadderComponent::ComponentTypeIndex) == nullptr)
					continue;
				++ladders;
				SCOPED_TRACE(entity.name.ToStdString());
				const ComponentRecord* combine = record(CombineComponent::ComponentTypeIndex);
				ASSERT_TRUE(combine && combine->definition) << "has no combined region";
				const auto& region = static_cast<const CombineComponentDefinition&>(*combine->definition);
				EXPECT_EQ(region.renderingMode, CombineComponentDefinition::RenderingModeType::TileTexture);
				const Picture picture = Read(region.texture);
				EXPECT_GT(OpaquePixels(picture, 0, 0, picture.width, picture.height), picture.width * picture.height / 10)
					<< "its picture \"" << region.texture << "\" is missing or nearly transparent";
			}
			EXPECT_GT(ladders, 0);
		}

		// Every round badge the world map shows (a picture clear in its corners
		// and solid in its middle) carries a symbol of what it stands for: a
		// pale mark with a dark outline on its face, not the colour alone.
		TEST_F(BundlePicturesTest, EveryWorldMapBadgeCarriesASymbol)
		{
			const std::string map = ReadText(fs::path(VEK_BUILT_BUNDLE_DIR) / "Definitions" / "world_map.xml");
			const std::regex file(R"re(<Texture\s[^>]*File="([^"]+)")re");
			std::set<std::string> files;
			for (std::sregex_iterator it(map.begin(), map.end(), file), end; it != end; ++it)
				files.insert((*it)[1].str());
			int badges = 0;
			for (const std::string& path : files)
			{
				const Picture picture = Read(path);
				ASSERT_GT(picture.width, 0) << path << " is missing";
				const int w = picture.width;
				const int h = picture.height;
				const bool round = picture.At(0, 0)[3] == 0 && picture.At(w - 1, h - 1)[3] == 0 &&
					picture.At(w / 2, h / 2)[3] == 255;
				if (!round)
					continue;
				++badges;
				// The face: the disc well inside the rim; its colour the median
				// luminance there.
				std::vector<double> face;
				for (int y = 0; y < h; ++y)
					for (int x = 0; x < w; ++x)
						if (std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) < w * 0.34)
							face.push_back(Luminance(picture.At(x, y)));
				std::vector<double> sorted = face;
				std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
				const double median = sorted[sorted.size() / 2];
				const auto count = [&face](auto keep) { return std::count_if(face.begin(), face.end(), keep); };
				EXPECT_GE(count([median](double l) { return l > median + 20.0; }), 40) << path << " has no pale mark";
				EXPECT_GE(count([median](double l) { return l < median - 50.0; }), 40) << path << " has no outlined mark";
			}
			EXPECT_GT(badges, 0) << "the world map shows no badge";
		}

		// Every icon a screen shows by name: the upgrades' and cogs' icons of
		// the tools screen (one per tier), the resources' of the backpack and
		// the sell screen, the collectibles', and the ability bar's images on
		// the HUD's page. Each is there and not transparent.
		TEST_F(BundlePicturesTest, EveryIconAScreenNamesIsDrawn)
		{
			std::set<std::string> files;
			for (const UpgradeDefinition& upgrade : DefinitionTable<UpgradeDefinition>::Instance())
				for (const UpgradeDefinition::Tier& tier : upgrade.tiers)
				{
					EXPECT_FALSE(tier.icon.empty()) << upgrade.name.c_str() << " has a tier without an icon";
					if (!tier.icon.empty())
						files.insert(tier.icon.ToStdString());
				}
			for (const ResourceDefinition& resource : DefinitionTable<ResourceDefinition>::Instance())
				if (!resource.inventoryIcon.empty())
					files.insert(resource.inventoryIcon.ToStdString());
			for (const CollectibleDefinition& collectible : DefinitionTable<CollectibleDefinition>::Instance())
			{
				EXPECT_FALSE(collectible.icon.empty()) << collectible.name.c_str() << " has no icon";
				if (!collectible.icon.empty())
					files.insert(collectible.icon.ToStdString());
			}
			// The ability bar shows the abilities' own icons.
			int abilities = 0;
			for (const AbilityIconDefinition& ability : DefinitionTable<AbilityIconDefinition>::Instance())
			{
				++abilities;
				EXPECT_FALSE(ability.image.empty()) << ability.name.c_str() << " has no image";
				if (!ability.image.empty())
					files.insert(ability.image.ToStdString());
			}
			ASSERT_FALSE(files.empty());
			for (const std::string& path : files)
			{
				const Picture picture = Read(path);
				EXPECT_GT(picture.width, 0) << path << " is missing";
				EXPECT_GT(OpaquePixels(picture, 0, 0, picture.width, picture.height), picture.width * picture.height / 4)
					<< path << " is mostly transparent";
			}
			EXPECT_GT(abilities, 0);
		}

		// The mean absolute change of luminance from one row (or column) of
		// the picture to another.
		double LineDistance(const Picture& picture, bool rows, int a, int b)
		{
			const int length = rows ? picture.width : picture.height;
			double sum = 0.0;
			for (int i = 0; i < length; ++i)
				sum += rows ? std::abs(Luminance(picture.At(i, a)) - Luminance(picture.At(i, b)))
							: std::abs(Luminance(picture.At(a, i)) - Luminance(picture.At(b, i)));
			return sum / length;
		}

		// Every liquid region's picture, which the region lays over its area
		// in world units, copy after copy down as well as across: the
		// textures' rules load it to repeat (the longest pattern that names
		// it says "Wrap" "repeat"), and it meets itself across its edges,
		// from its last row to its first changing no more than from any row
		// to the next inside it, and so for its columns. Otherwise a seam
		// shows wherever one copy meets the next.
		TEST_F(BundlePicturesTest, EveryLiquidsPictureRepeatsWithoutASeam)
		{
			const std::string rules = ReadText(fs::path(VEK_BUILT_BUNDLE_DIR) / "Definitions" / "textures.xml");
			const std::regex rule(R"re(<Rule\s+Pattern="([^"]*)"([^>]*)>)re");
			std::vector<std::pair<std::string, bool>> patterns;
			for (std::sregex_iterator it(rules.begin(), rules.end(), rule), end; it != end; ++it)
				patterns.emplace_back((*it)[1].str(), (*it)[2].str().find(R"(Wrap="repeat")") != std::string::npos);
			ASSERT_FALSE(patterns.empty()) << "no rules in textures.xml";
			const auto repeats = [&patterns](const std::string& name) {
				std::size_t longest = 0;
				bool repeat = false;
				for (const auto& [pattern, wraps] : patterns)
				{
					const bool prefix = !pattern.empty() && pattern.back() == '*';
					const std::string stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
					const bool matches = prefix ? name.compare(0, stem.size(), stem) == 0 : name == stem;
					if (matches && pattern.size() >= longest)
					{
						longest = pattern.size();
						repeat = wraps;
					}
				}
				return repeat;
			};
			std::set<std::string> pictures;
			for (const EntityDefinition& entity : DefinitionTable<EntityDefinition>::Instance())
				for (const ComponentRecord& record : entity.records)
					if (record.type == CombineComponent::ComponentTypeIndex && record.definition)
					{
						const auto& region = static_cast<const CombineComponentDefinition&>(*record.definition);
						if (region.renderingMode == CombineComponentDefinition::RenderingModeType::Liquid)
							pictures.insert(region.texture);
					}
			ASSERT_FALSE(pictures.empty()) << "no liquid region in the entities";
			for (const std::string& file : pictures)
			{
				SCOPED_TRACE(file);
				const fs::path name(file);
				EXPECT_TRUE(repeats((name.parent_path() / name.stem()).generic_string())) << "is not loaded to repeat";
				const Picture picture = Read(file);
				ASSERT_GT(picture.width, 1) << "is missing";
				ASSERT_GT(picture.height, 1);
				for (const bool rows : {true, false})
				{
					const int count = rows ? picture.height : picture.width;
					double inside = 0.0;
					for (int i = 0; i + 1 < count; ++i)
						inside = std::max(inside, LineDistance(picture, rows, i, i + 1));
					// A tenth of a luminance step of give for the rounding of
					// the colours to bytes.
					EXPECT_LE(LineDistance(picture, rows, count - 1, 0), inside + 0.1)
						<< (rows ? "its bottom row does not lead into its top one"
								 : "its right column does not lead into its left one");
				}
			}
		}
	}
}
