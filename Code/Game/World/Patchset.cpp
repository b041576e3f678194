#include "Game/World/Patchset.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vek
{
	namespace
	{
		constexpr float TileWorldSize = 120.0f;
		// More cells than this is no tile map an editor wrote but a broken size,
		// which must not become a huge allocation.
		constexpr int64_t MaxTileCells = int64_t(1) << 24;

		bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
		bool IsDigit(char c) { return c >= '0' && c <= '9'; }

		bool StartsWithLowerCase(const std::string& text, const char* prefix)
		{
			for (std::size_t i = 0; prefix[i] != '\0'; ++i)
				if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
					return false;
			return true;
		}

		// The text of the Value of the entity's first Property whose Name is
		// name (of a Property with several Names, any one); null when there
		// is none. A walk over the entity's children: an XPath query for the
		// same was most of the time of reading an entity.
		const char* QueryPropertyValue(const pugi::xml_node& entity, const char* name)
		{
			for (const pugi::xml_node& property : entity.children("Property"))
				for (const pugi::xml_node& key : property.children("Name"))
					if (std::strcmp(key.child_value(), name) == 0)
					{
						if (const pugi::xml_node value = property.child("Value"))
							return value.child_value();
						break;
					}
			return nullptr;
		}

		float ParseNumber(const char* text)
		{
			while (IsSpace(*text))
				++text;
			return static_cast<float>(ParseFloat(text));
		}

		// Four one-digit numbers and the spaces after them, "d d d d ", from
		// the eight bytes at c into out; false (nothing written) when the bytes
		// are anything else. The bytes sit in the 16-bit lanes of one word, a
		// digit in the low half of each lane, the space in the high half.
		bool ReadFourDigits(const char* c, unsigned char* out)
		{
			uint64_t word;
			std::memcpy(&word, c, sizeof word);
			if constexpr (std::endian::native == std::endian::big)
				word = __builtin_bswap64(word);
			constexpr uint64_t Low = 0x00FF00FF00FF00FFull;
			if (((word >> 8) & Low) != 0x0020002000200020ull)
				return false;
			const uint64_t digits = word & Low;
			// Bit 7 of a lane is set above '9'; bit 8 is cleared below '0'.
			if (((digits + 0x0046004600460046ull) & 0x0080008000800080ull) != 0 ||
				(((digits | 0x0100010001000100ull) - 0x0030003000300030ull) & 0x0100010001000100ull) !=
					0x0100010001000100ull)
				return false;
			uint64_t values = digits - 0x0030003000300030ull;
			values = (values | (values >> 8)) & 0x0000FFFF0000FFFFull;
			values = (values | (values >> 16)) & 0xFFFFFFFFull;
			// Byte i of the low word is number i.
			if constexpr (std::endian::native == std::endian::little)
			{
				const uint32_t four = static_cast<uint32_t>(values);
				std::memcpy(out, &four, sizeof four);
			}
			else
				for (int i = 0; i < 4; ++i)
					out[i] = static_cast<unsigned char>(values >> (8 * i));
			return true;
		}

		// Fills width bytes from a row of exactly width decimal numbers joined by
		// single spaces, each kept modulo 256. False at the first fault; the
		// numbers before it are stored. A level's every tile passes through
		// here, nearly all of them one digit long: those go four at a time
		// where a fifth number follows and the row has the bytes, the rest one
		// by one.
		bool ReadTileRow(const char* text, int32_t width, unsigned char* row)
		{
			const char* c = text;
			const char* const end = text + std::strlen(text);
			// c is at the first byte of number k.
			for (int32_t k = 0; k < width;)
			{
				if (k + 4 < width && end - c >= 8 && ReadFourDigits(c, row + k))
				{
					c += 8;
					k += 4;
					continue;
				}
				uint32_t digit = uint32_t(uint8_t(*c)) - uint32_t('0');
				if (digit > 9u)
					return false;
				// Wrapping at 2^32 keeps the value modulo 256.
				uint32_t value = 0;
				do
				{
					value = value * 10u + digit;
					digit = uint32_t(uint8_t(*++c)) - uint32_t('0');
				} while (digit <= 9u);
				row[k++] = static_cast<unsigned char>(value);
				if (k < width)
				{
					if (*c != ' ')
						return false;
					++c;
				}
			}
			return *c == '\0';
		}

		// (scale.x cos r, scale.y sin r) as a unit vector, (1, 0) when it is zero;
		// components within 0.0001 of 0 become exactly 0, so that a facing read
		// from a file compares equal to the axes.
		fpVector2 FacingOf(const fpVector2& scale, float rotation)
		{
			const fpVector2 d{scale.x * std::cos(rotation), scale.y * std::sin(rotation)};
			fpVector2 direction{1.0f, 0.0f};
			if (!d.IsZero())
			{
				const float length = std::sqrt(d.x * d.x + d.y * d.y);
				direction = {d.x / length, d.y / length};
			}
			if (std::fabs(direction.x) < 0.0001f)
				direction.x = 0.0f;
			if (std::fabs(direction.y) < 0.0001f)
				direction.y = 0.0f;
			return direction;
		}

		// Layers of one depth, in the order they are met, and the place of the
		// first tile layer among them (-1: none yet).
		struct DepthGroup
		{
			float depth = 0.0f;
			std::vector<std::size_t> layers;
			int32_t tileLayerPlace = -1;
		};

		class PatchsetReader
		{
		public:
			explicit PatchsetReader(Patchset& patchset) : patchset_(patchset) {}

			void ReadArea(const pugi::xml_node& area)
			{
				const std::string name = Xml::GetRequiredChildText(area, "Name");
				if (StartsWith(name.c_str(), "wip_"))
					return;

				auto [entry, inserted] = patchset_.patches.try_emplace(name);
				if (!inserted)
					VEK_LOG_WARNING("Patchset \"" << patchset_.path << "\" has a duplicate patch: " << name);
				Patchset::Patch& patch = entry->second;
				patch.owner = &patchset_;
				patch.name = name;

				std::vector<DepthGroup> groups;
				for (const pugi::xml_node& element : area.child("Layers").children())
					if (element.type() == pugi::node_element)
						ReadLayer(patch, element, groups);

				for (const DepthGroup& group : groups)
				{
					const int32_t first = std::max(group.tileLayerPlace, 0);
					for (std::size_t i = 0; i < group.layers.size(); ++i)
						patch.layers[group.layers[i]]->order = int32_t(i) - first;
				}

				ResolveProxies(patch);
			}

		private:
			std::string Head(const Patchset::Patch& patch, const Patchset::Layer& layer) const
			{
				return "Patchset \"" + patchset_.path + "\", patch: \"" + patch.name + "\", layer: \"" + layer.name +
					"\"";
			}

			static DepthGroup& GroupOf(std::vector<DepthGroup>& groups, float depth)
			{
				for (DepthGroup& group : groups)
					if (group.depth == depth)  // 0 and -0 are one group
						return group;
				groups.push_back(DepthGroup{depth, {}, -1});
				return groups.back();
			}

			void ReadLayer(Patchset::Patch& patch, const pugi::xml_node& element, std::vector<DepthGroup>& groups)
			{
				const std::size_t index = patch.layers.size();
				patch.layers.push_back(std::make_shared<Patchset::Layer>());
				Patchset::Layer& layer = *patch.layers.back();
				layer.name = Xml::GetChildText(element, "Name", "");
				layer.depth = Xml::GetChildFloat(element, "Depth", 0.0f);
				layer.isHiddenMask = StartsWith(layer.name.c_str(), "HiddenMask");

				DepthGroup* group = nullptr;
				const bool ordered = !layer.isHiddenMask && !StartsWithLowerCase(layer.name, "filter") &&
					!StartsWithLowerCase(layer.name, "overlay");
				if (ordered)
				{
					group = &GroupOf(groups, layer.depth);
					group->layers.push_back(index);
				}

				if (std::string_view(element.name()) == "TileLayer")
				{
					if (group && group->tileLayerPlace < 0)
						group->tileLayerPlace = int32_t(group->layers.size()) - 1;
					ReadTileLayer(patch, layer, element);
				}

				const fpVector2 offset{-float(layer.tileOffset.x) * TileWorldSize, -float(layer.tileOffset.y) * TileWorldSize};
				ReadEntities(patch, layer, element.child("Entities"), offset);
			}

			void ReadTileLayer(const Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& element)
			{
				layer.tileset = Xml::GetChildText(element, "Tileset", "");
				if (const pugi::xml_node size = element.child("TileMapSize"))
					layer.tileMapSize = ParseIVector2(size.child_value());
				if (const pugi::xml_node size = element.child("TileSize"))
					layer.tileSize = ParseIVector2(size.child_value());
				if (const pugi::xml_node offset = element.child("TileOffset"))
					layer.tileOffset = ParseIVector2(offset.child_value());

				for (const pugi::xml_node& mapping : element.child("TileMappings").children("Mapping"))
					layer.mappings.push_back({InternString(mapping.attribute("Name").value()),
						Xml::GetAttributeBool(mapping, "FlipX", false), Xml::GetAttributeBool(mapping, "FlipY", false)});

				const int64_t width = layer.tileMapSize.x;
				const int64_t height = layer.tileMapSize.y;
				if (width < 0 || height < 0 || width * height > MaxTileCells)
				{
					VEK_LOG_WARNING(Head(patch, layer) << " has an invalid tile map.");
					layer.tileMapSize = iVector2{};
					layer.tiles = std::make_shared<unsigned char[]>(0);
					return;
				}
				layer.tiles = std::make_shared<unsigned char[]>(std::size_t(width * height));

				int64_t r = 0;
				for (const pugi::xml_node& row : element.child("Tiles").children("Row"))
				{
					if (r >= height ||
						!ReadTileRow(row.child_value(), int32_t(width), layer.tiles.get() + std::size_t(r * width)))
					{
						VEK_LOG_WARNING(Head(patch, layer) << " has an invalid tile map.");
						break;
					}
					++r;
				}
			}

			void ReadEntities(Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& entities,
				const fpVector2& offset)
			{
				// Textures and rigid characters are numbered down from the count of
				// the elements that are neither custom, shape nor script entities.
				int32_t visualId = 0;
				for (const pugi::xml_node& element : entities.children())
				{
					if (element.type() != pugi::node_element)
						continue;
					const std::string_view kind = element.name();
					if (kind != "CustomEntity" && kind != "ShapeEntity" && kind != "ScriptEntity")
						++visualId;
				}

				for (const pugi::xml_node& element : entities.children())
				{
					if (element.type() != pugi::node_element)
						continue;
					const std::string_view kind = element.name();
					if (kind == "CustomEntity")
						ReadCustomEntity(patch, layer, element, offset);
					else if (kind == "ShapeEntity")
						ReadShapeEntity(patch, layer, element, offset);
					else if (kind == "ScriptEntity")
						ReadScriptEntity(layer, element, offset);
					else if (kind == "TextureEntity" || kind == "RigidCharacterEntity")
						ReadVisualEntity(layer, element, offset, visualId--);
				}
			}

			void ReadCustomEntity(Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& element,
				const fpVector2& offset)
			{
				const uint32_t id = ReadRequiredId(element, "Id");
				const std::string definition = Xml::GetRequiredChildText(element, "Definition");

				if (definition == "player_proxy")
				{
					patch.playerProxyIds.push_back(id);
				}
				else if (definition == "buddy_proxy")
				{
					patch.buddyProxyIds.push_back(id);
				}
				else if (definition == "particle_effect")
				{
					const char* effect = QueryPropertyValue(element, "ParticleEffect");
					if (!effect || *effect == '\0')
					{
						VEK_LOG_WARNING(Head(patch, layer) << " has an unspecified ParticleEffect in particle_effect: "
														   << Xml::GetRequiredChildText(element, "Name"));
						return;
					}
					Patchset::VisualEntity visual;
					visual.kind = Patchset::VisualParticleEffect;
					visual.asset = InternString(effect);
					visual.position = Xml::GetRequiredChildVector2(element, "Position") + offset;
					visual.scale = Xml::GetChildVector2(element, "Scale", fpVector2::One());
					visual.rotation = Xml::GetChildFloat(element, "Rotation", 0.0f);
					if (const char* color = QueryPropertyValue(element, "Color"))
						visual.color = ParseColor32(color);
					layer.visualEntities.push_back(visual);
				}
				else if (definition == "ambient_sound")
				{
					Patchset::AmbientSound sound;
					const char* cue = QueryPropertyValue(element, "Cue");
					sound.cue = InternString(cue ? cue : "");
					const char* range = QueryPropertyValue(element, "Range");
					sound.range = range ? ParseNumber(range) : 0.0f;
					const char* volume = QueryPropertyValue(element, "Volume");
					sound.volume = volume ? ParseNumber(volume) : 1.0f;
					sound.position = Xml::GetRequiredChildVector2(element, "Position") + offset;
					layer.ambientSounds.push_back(sound);
					if (sound.cue.empty())
						VEK_LOG_WARNING(Head(patch, layer) << " has unspecified Cue in ambient_sound: "
														   << Xml::GetRequiredChildText(element, "Name"));
					if (!(sound.range > 0.0f))
						VEK_LOG_WARNING(Head(patch, layer) << " has zero or negative Range in ambient_sound: "
														   << Xml::GetRequiredChildText(element, "Name"));
				}
				else
				{
					Patchset::CustomEntity entity;
					entity.name = Xml::GetRequiredChildText(element, "Name");
					entity.id = id;
					entity.position = Xml::GetRequiredChildVector2(element, "Position") + offset;
					entity.scale = Xml::GetChildVector2(element, "Scale", fpVector2::One());
					entity.depth = layer.depth;
					entity.rotation = Xml::GetChildFloat(element, "Rotation", 0.0f);
					entity.direction = FacingOf(entity.scale, entity.rotation);
					entity.definition = InternStdString(definition);
					ReadProperties(element, entity.properties);
					layer.customEntities.push_back(std::move(entity));
				}
			}

			void ReadShapeEntity(const Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& element,
				const fpVector2& offset)
			{
				Patchset::ShapeEntity shape;
				shape.name = Xml::GetRequiredChildText(element, "Name");
				shape.id = ReadRequiredId(element, "Id");
				shape.position = Xml::GetRequiredChildVector2(element, "Position") + offset;
				const std::string type = Xml::GetRequiredChildText(element, "Shape");
				if (type == "Rectangle")
				{
					shape.kind = Patchset::ShapeRectangle;
					shape.size = Xml::GetRequiredChildVector2(element, "ShapeDataValue");
				}
				else if (type != "Point")
				{
					// Kept as a point, so that its name and place are still known.
					VEK_LOG_WARNING(Head(patch, layer) << " has an invalid ShapeEntity. Type: " << type);
				}
				layer.shapeEntities.push_back(std::move(shape));
			}

			void ReadScriptEntity(Patchset::Layer& layer, const pugi::xml_node& element, const fpVector2& offset)
			{
				Patchset::ScriptEntity script;
				script.id = ReadRequiredId(element, "Id");
				script.name = Xml::GetRequiredChildText(element, "Name");
				script.definition = InternStdString(Xml::GetRequiredChildText(element, "Definition"));
				script.area = ParseFpRect(Xml::GetRequiredChild(element, "Area").child_value());
				script.area.x += offset.x;
				script.area.y += offset.y;
				for (const pugi::xml_node& connection : element.child("Connections").children("Connection"))
					script.connections.push_back({Xml::GetRequiredChildText(connection, "SourceContact"),
						Xml::GetRequiredChildText(connection, "TargetContact"),
						static_cast<int32_t>(ReadRequiredId(connection, "TargetId"))});
				ReadProperties(element, script.properties);
				layer.scriptEntities.push_back(std::move(script));
			}

			void ReadVisualEntity(Patchset::Layer& layer, const pugi::xml_node& element, const fpVector2& offset,
				int32_t id)
			{
				Patchset::VisualEntity visual;
				visual.id = id;
				visual.position = Xml::GetRequiredChildVector2(element, "Position") + offset;
				visual.scale = Xml::GetChildVector2(element, "Scale", fpVector2::One());
				visual.rotation = Xml::GetChildFloat(element, "Rotation", 0.0f);
				if (const pugi::xml_node color = element.child("Color"))
					visual.color = ParseColor32(color.child_value());

				if (std::string_view(element.name()) == "TextureEntity")
				{
					visual.kind = Patchset::VisualTexture;
					const fpRect origin = ParseFpRect(Xml::GetRequiredChild(element, "Origin").child_value());
					const fpVector2 size = Xml::GetRequiredChildVector2(element, "Size");
					visual.pivot = {origin.x + size.x * origin.width, origin.y + size.y * origin.height};
					std::string asset = Xml::GetRequiredChildText(element, "AssetName");
					RemoveExtension(asset);
					visual.asset = InternStdString(ForwardSlashesInPlace(asset));
				}
				else
				{
					visual.kind = Patchset::VisualRigidCharacter;
					visual.asset = InternStdString(ForwardSlashes(Xml::GetRequiredChildText(element, "RigidCharacter")));
					visual.animation = InternString(Xml::GetChildText(element, "Animation", ""));
					visual.timeScale = Xml::GetChildFloat(element, "TimeScale", 1.0f);
				}
				layer.visualEntities.push_back(visual);
			}

			void ReadProperties(const pugi::xml_node& element, PropertyMap& properties)
			{
				for (const pugi::xml_node& property : element.children("Property"))
				{
					const std::string name = Xml::GetRequiredChildText(property, "Name");
					if (properties.Find(name))
						VEK_LOG_WARNING(
							"Patchset \"" << patchset_.path << "\" has a duplicate property \"" << name << "\"");
					properties.Set(name, Variant(Xml::GetRequiredChildText(property, "Value")));
				}
			}

			static uint32_t ReadRequiredId(const pugi::xml_node& element, const char* name)
			{
				return Patchset::ParseId(Xml::GetRequiredChild(element, name).child_value());
			}

			// Connections name the player and the buddy through the ids of the
			// patch's proxy entities; merged Areas bring theirs, so every layer
			// of the patch is looked at again.
			static void ResolveProxies(Patchset::Patch& patch)
			{
				const auto contains = [](const std::vector<uint32_t>& ids, int32_t id) {
					return std::find(ids.begin(), ids.end(), static_cast<uint32_t>(id)) != ids.end();
				};
				for (const std::shared_ptr<Patchset::Layer>& layer : patch.layers)
					for (Patchset::ScriptEntity& script : layer->scriptEntities)
						for (Patchset::ScriptConnection& connection : script.connections)
						{
							if (contains(patch.playerProxyIds, connection.targetId))
								connection.targetId = Patchset::PlayerTargetId;
							else if (contains(patch.buddyProxyIds, connection.targetId))
								connection.targetId = Patchset::BuddyTargetId;
						}
			}

			Patchset& patchset_;
		};
	}

	std::shared_ptr<Patchset> Patchset::Load(const std::string& path)
	{
		XmlDocument document;
		document.LoadFile(path);

		auto patchset = std::make_shared<Patchset>();
		patchset->path = path;
		patchset->name = Xml::GetRequiredChildText(document.root, "Name");

		const pugi::xml_node areas = document.root.child("Areas");
		std::size_t count = 0;
		for ([[maybe_unused]] const pugi::xml_node& area : areas.children("Area"))
			++count;
		patchset->patches.max_load_factor(1.0f);
		patchset->patches.reserve(std::max<std::size_t>(count, 11));

		PatchsetReader reader(*patchset);
		for (const pugi::xml_node& area : areas.children("Area"))
			reader.ReadArea(area);
		return patchset;
	}

	uint32_t Patchset::ParseId(const char* text)
	{
		const char* c = text ? text : "";
		while (IsSpace(*c))
			++c;
		bool negative = false;
		if (*c == '+' || *c == '-')
			negative = *c++ == '-';
		if (!IsDigit(*c))
			return 0;
		uint64_t value = 0;
		for (; IsDigit(*c); ++c)
		{
			value = value * 10u + uint64_t(*c - '0');
			if (value > 0xFFFFFFFFu)
				return 0;
		}
		while (IsSpace(*c))
			++c;
		if (*c != '\0')
			return 0;
		// As unsigned extraction does, a minus negates modulo 2^32.
		return negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
	}
}
