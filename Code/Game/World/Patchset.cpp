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
#include <memory>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vek
{
	namespace
	{
		constexpr float TileWorldSize = 120.0f;
		// More cells than this is no tile map an editor wrote but a broken size,
		// which must not become a huge allocation.
		constexpr int64_t MaxTileCells = int64_t(1) << 24;

		// White space of the C locale, which the program never leaves: a call
		// into the C library per byte was a measurable part of a load.
		bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
		bool IsDigit(char c) { return c >= '0' && c <= '9'; }

		bool StartsWithLowerCase(const std::string& text, const char* prefix)
		{
			for (std::size_t i = 0; prefix[i] != '\0'; ++i)
				if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
					return false;
			return true;
		}

		// Whether the two texts are one. The names and words compared while
		// reading are a few bytes long: a loop here is cheaper than a call to
		// strcmp, which was a tenth of a load.
		bool SameText(const char* a, const char* b)
		{
			while (*a == *b && *a != '\0')
			{
				++a;
				++b;
			}
			return *a == *b;
		}

		// The first child of that name, as child(name) finds it (a text node
		// has the name "", which no name sought is), and the next sibling of
		// that name, as next_sibling(name) finds it.
		pugi::xml_node ChildNamed(const pugi::xml_node& element, const char* name)
		{
			pugi::xml_node child = element.first_child();
			while (child && !SameText(child.name(), name))
				child = child.next_sibling();
			return child;
		}

		pugi::xml_node NextNamed(const pugi::xml_node& node, const char* name)
		{
			pugi::xml_node sibling = node.next_sibling();
			while (sibling && !SameText(sibling.name(), name))
				sibling = sibling.next_sibling();
			return sibling;
		}

		// Where each of a fixed list of names is looked up: a table of 64 slots
		// keyed by the first two bytes of a name, (c0 × multiplier + c1) mod 64,
		// with a multiplier under which names that differ in those bytes get
		// slots of their own; names that share them are chained. Which field a
		// child is then takes one load and, nearly always, one comparison,
		// where comparing it against every name in turn took branches whose
		// outcome changes from child to child and mostly missed.
		template<std::size_t N>
		class NameSlots
		{
		public:
			static_assert(N > 0 && N <= 32);

			constexpr explicit NameSlots(const char* const (&names)[N]) : names_(names)
			{
				for (multiplier_ = 1; multiplier_ < 256; ++multiplier_)
					if (Build() == 0)
						return;
				// No multiplier separates them all: take the chains of the last.
				multiplier_ = 1;
				Build();
			}

			// The index of the name, -1 for a name not in the list.
			int Find(const char* name) const
			{
				// A name of one byte ends at name[1].
				if (name[0] == '\0')
					return -1;
				for (int i = first_[Key(name[0], name[1])]; i >= 0; i = next_[i])
					if (Is(name, i))
						return i;
				return -1;
			}

			const char* Name(std::size_t i) const { return names_[i]; }

		private:
			// Whether name is names_[i]. A child is compared once, with the
			// one name of its slot: there the library's comparison, which takes
			// the bytes many at a time where that is safe, beats a loop whose
			// end moves from name to name.
			bool Is(const char* name, int i) const { return std::strcmp(name, names_[i]) == 0; }

			constexpr uint32_t Key(char c0, char c1) const
			{
				return (uint32_t(uint8_t(c0)) * multiplier_ + uint32_t(uint8_t(c1))) & 63u;
			}

			// Fills the table for multiplier_; the number of names that share a
			// slot with a name of other first bytes.
			constexpr int Build()
			{
				for (int8_t& slot : first_)
					slot = -1;
				int clashes = 0;
				for (std::size_t i = N; i-- > 0;)
				{
					const uint32_t key = Key(names_[i][0], names_[i][1]);
					const int8_t head = first_[key];
					if (head >= 0 && (names_[head][0] != names_[i][0] || names_[head][1] != names_[i][1]))
						++clashes;
					next_[i] = head;
					first_[key] = int8_t(i);
				}
				return clashes;
			}

			const char* const (&names_)[N];
			uint32_t multiplier_ = 1;
			int8_t first_[64] = {};
			int8_t next_[N] = {};
		};

		// The first child element of each of the names, as child(name) finds
		// them, and how many children have each name, from one walk over the
		// element's children: an entity's fields were each a walk from its
		// first child, with a comparison per sibling, and that was most of the
		// time of reading an entity.
		template<std::size_t N>
		class FirstChildren
		{
		public:
			FirstChildren(const pugi::xml_node& element, const NameSlots<N>& slots) : element_(element), slots_(slots)
			{
				for (pugi::xml_node child = element.first_child();; child = child.next_sibling())
				{
					// Text nodes have no name: "", as has the null node past the
					// last child.
					const char* const name = child.name();
					if (name[0] == '\0')
					{
						if (!child)
							break;
						continue;
					}
					const int i = slots.Find(name);
					if (i < 0)
						continue;
					if (counts_[i]++ == 0)
						std::construct_at(&found_[i].node, child);
				}
			}

			pugi::xml_node operator[](std::size_t i) const { return Has(i) ? found_[i].node : pugi::xml_node(); }
			bool Has(std::size_t i) const { return counts_[i] != 0; }
			uint32_t Count(std::size_t i) const { return counts_[i]; }

			// The child, else what Xml::GetRequiredChild throws for it.
			pugi::xml_node Required(std::size_t i) const
			{
				return Has(i) ? found_[i].node : Xml::GetRequiredChild(element_, slots_.Name(i));
			}

			const char* RequiredText(std::size_t i) const { return Required(i).child_value(); }

			// As Xml::GetChildText: the text of the child's first node, else
			// the default.
			const char* Text(std::size_t i, const char* defaultValue) const
			{
				if (!Has(i))
					return defaultValue;
				const pugi::xml_node text = found_[i].node.first_child();
				const pugi::xml_node_type type = text.type();
				return type == pugi::node_pcdata || type == pugi::node_cdata ? text.value() : defaultValue;
			}

		private:
			// Left unbuilt until found: a null handle is a call into the
			// library, and most fields are there.
			union Found
			{
				Found() {}
				pugi::xml_node node;
			};
			static_assert(std::is_trivially_destructible_v<pugi::xml_node>);

			pugi::xml_node element_;
			const NameSlots<N>& slots_;
			Found found_[N];
			uint32_t counts_[N] = {};
		};

		// For each name, the text of the Value of the first Property (from
		// first on, a Property itself) that has a Value and a Name of that
		// name (of a Property with several Names, any one); null when there is
		// none. One walk over the properties for all the names.
		template<std::size_t N>
		void QueryPropertyValues(pugi::xml_node first, const char* const (&names)[N], const char* (&values)[N])
		{
			static_assert(N <= 32);
			std::size_t left = N;
			for (pugi::xml_node property = first; property && left > 0; property = NextNamed(property, "Property"))
			{
				// One walk over the property's children: which names its Name
				// children read (bit i for names[i]) and its first Value.
				uint32_t matched = 0;
				pugi::xml_node value;
				bool hasValue = false;
				for (pugi::xml_node child = property.first_child();; child = child.next_sibling())
				{
					const char* const name = child.name();
					if (name[0] == '\0')
					{
						if (!child)
							break;
						continue;
					}
					if (SameText(name, "Name"))
					{
						const char* const key = child.child_value();
						for (std::size_t i = 0; i < N; ++i)
							if (!values[i] && SameText(key, names[i]))
								matched |= uint32_t(1) << i;
					}
					else if (!hasValue && SameText(name, "Value"))
					{
						value = child;
						hasValue = true;
					}
				}
				if (!hasValue)
					continue;
				for (std::size_t i = 0; i < N; ++i)
					if (matched & (uint32_t(1) << i))
					{
						values[i] = value.child_value();
						--left;
					}
			}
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

#if defined(__SSE2__)
		// The numbers of eight "d " pairs in the 16-bit lanes of bytes, the
		// digit in the low byte and the space in the high one: a lane less
		// ' ' × 256 + '0' is the number, and the lane was a pair exactly when
		// that is at most 9 read unsigned. The second result is zero in every
		// lane that was.
		__m128i PairValues(__m128i bytes, __m128i& excess)
		{
			const __m128i values = _mm_sub_epi16(bytes, _mm_set1_epi16(int16_t(' ' * 256 + '0')));
			excess = _mm_subs_epu16(values, _mm_set1_epi16(9));
			return values;
		}

		bool AllZero(__m128i excess)
		{
			return _mm_movemask_epi8(_mm_cmpeq_epi16(excess, _mm_setzero_si128())) == 0xFFFF;
		}

		// Eight one-digit numbers and the spaces after them from the sixteen
		// bytes at c, as ReadFourDigits reads four: half the steps of a row.
		bool ReadEightDigits(const char* c, unsigned char* out)
		{
			__m128i excess;
			const __m128i values = PairValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), excess);
			if (!AllZero(excess))
				return false;
			_mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(values, values));
			return true;
		}

		// Sixteen of them from the thirty-two bytes at c, with one test.
		bool ReadSixteenDigits(const char* c, unsigned char* out)
		{
			__m128i lowExcess;
			__m128i highExcess;
			const __m128i low = PairValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), lowExcess);
			const __m128i high = PairValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16)), highExcess);
			if (!AllZero(_mm_or_si128(lowExcess, highExcess)))
				return false;
			_mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
			return true;
		}
#endif

		// Fills width bytes from a row of exactly width decimal numbers joined by
		// single spaces, each kept modulo 256. False at the first fault; the
		// numbers before it are stored. A level's every tile passes through
		// here, nearly all of them one digit long: those go sixteen, eight or
		// four at a time where one more number follows and the row has the
		// bytes, the rest one by one.
		bool ReadTileRow(const char* text, int32_t width, unsigned char* row)
		{
			const char* c = text;
			const char* const end = text + std::strlen(text);
			// c is at the first byte of number k.
			for (int32_t k = 0; k < width;)
			{
#if defined(__SSE2__)
				if (k + 16 < width && end - c >= 32 && ReadSixteenDigits(c, row + k))
				{
					c += 32;
					k += 16;
					continue;
				}
				if (k + 8 < width && end - c >= 16 && ReadEightDigits(c, row + k))
				{
					c += 16;
					k += 8;
					continue;
				}
#endif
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
				for (pugi::xml_node row = ChildNamed(element.child("Tiles"), "Row"); row; row = NextNamed(row, "Row"))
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

			enum EntityKind : int32_t
			{
				KindCustom,
				KindShape,
				KindScript,
				KindTexture,
				KindRigidCharacter,
			};

			void ReadEntities(Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& entities,
				const fpVector2& offset)
			{
				// One walk sorts the elements and counts them; the reading then
				// goes down that list. Textures and rigid characters are numbered
				// down from the count of the elements that are neither custom,
				// shape nor script entities.
				static constexpr const char* Kinds[] = {
					"CustomEntity", "ShapeEntity", "ScriptEntity", "TextureEntity", "RigidCharacterEntity"};
				static constexpr NameSlots KindSlots(Kinds);
				std::size_t counts[std::size(Kinds)] = {};
				int32_t visualId = 0;
				placements_.clear();
				for (pugi::xml_node element = entities.first_child();; element = element.next_sibling())
				{
					// Text nodes have no name, nor has the null node past the end.
					const char* const name = element.name();
					if (name[0] == '\0')
					{
						if (!element)
							break;
						continue;
					}
					const int kind = KindSlots.Find(name);
					if (kind >= KindTexture || (kind < 0 && element.type() == pugi::node_element))
						++visualId;
					if (kind >= 0)
					{
						++counts[kind];
						placements_.push_back({element, kind});
					}
				}
				// Custom entities that are proxies, effects or sounds are counted
				// too: room for a few more than needed, against a growth a few times.
				layer.customEntities.reserve(layer.customEntities.size() + counts[KindCustom]);
				layer.shapeEntities.reserve(layer.shapeEntities.size() + counts[KindShape]);
				layer.scriptEntities.reserve(layer.scriptEntities.size() + counts[KindScript]);
				layer.visualEntities.reserve(layer.visualEntities.size() + std::size_t(visualId));

				for (const Placement& placement : placements_)
					switch (placement.kind)
					{
					case KindCustom:
						ReadCustomEntity(patch, layer, placement.element, offset);
						break;
					case KindShape:
						ReadShapeEntity(patch, layer, placement.element, offset);
						break;
					case KindScript:
						ReadScriptEntity(layer, placement.element, offset);
						break;
					default:
						ReadVisualEntity(layer, placement.element, placement.kind == KindTexture, offset, visualId--);
						break;
					}
			}

			void ReadCustomEntity(Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& element,
				const fpVector2& offset)
			{
				enum { Id, Definition, Name, Position, Scale, Rotation, Property };
				static constexpr const char* Names[] = {
					"Id", "Definition", "Name", "Position", "Scale", "Rotation", "Property"};
				static constexpr NameSlots Slots(Names);
				const FirstChildren fields(element, Slots);
				const uint32_t id = Patchset::ParseId(fields.RequiredText(Id));
				const char* const definition = fields.RequiredText(Definition);

				if (SameText(definition, "player_proxy"))
				{
					patch.playerProxyIds.push_back(id);
				}
				else if (SameText(definition, "buddy_proxy"))
				{
					patch.buddyProxyIds.push_back(id);
				}
				else if (SameText(definition, "particle_effect"))
				{
					static constexpr const char* PropertyNames[] = {"ParticleEffect", "Color"};
					const char* values[2] = {};
					QueryPropertyValues(fields[Property], PropertyNames, values);
					const char* effect = values[0];
					if (!effect || *effect == '\0')
					{
						VEK_LOG_WARNING(Head(patch, layer) << " has an unspecified ParticleEffect in particle_effect: "
														   << fields.RequiredText(Name));
						return;
					}
					Patchset::VisualEntity visual;
					visual.kind = Patchset::VisualParticleEffect;
					visual.asset = InternString(effect);
					visual.position = Xml::GetVector2(fields.Required(Position), {}) + offset;
					visual.scale = Xml::GetVector2(fields[Scale], fpVector2::One());
					visual.rotation = Xml::GetFloat(fields[Rotation], 0.0f);
					if (const char* color = values[1])
						visual.color = ParseColor32(color);
					layer.visualEntities.push_back(visual);
				}
				else if (SameText(definition, "ambient_sound"))
				{
					static constexpr const char* PropertyNames[] = {"Cue", "Range", "Volume"};
					const char* values[3] = {};
					QueryPropertyValues(fields[Property], PropertyNames, values);
					Patchset::AmbientSound sound;
					sound.cue = InternString(values[0] ? values[0] : "");
					sound.range = values[1] ? ParseNumber(values[1]) : 0.0f;
					sound.volume = values[2] ? ParseNumber(values[2]) : 1.0f;
					sound.position = Xml::GetVector2(fields.Required(Position), {}) + offset;
					layer.ambientSounds.push_back(sound);
					if (sound.cue.empty())
						VEK_LOG_WARNING(Head(patch, layer)
							<< " has unspecified Cue in ambient_sound: " << fields.RequiredText(Name));
					if (!(sound.range > 0.0f))
						VEK_LOG_WARNING(Head(patch, layer)
							<< " has zero or negative Range in ambient_sound: " << fields.RequiredText(Name));
				}
				else
				{
					Patchset::CustomEntity& entity = layer.customEntities.emplace_back();
					entity.name = fields.RequiredText(Name);
					entity.id = id;
					entity.position = Xml::GetVector2(fields.Required(Position), {}) + offset;
					entity.scale = Xml::GetVector2(fields[Scale], fpVector2::One());
					entity.depth = layer.depth;
					entity.rotation = Xml::GetFloat(fields[Rotation], 0.0f);
					entity.direction = FacingOf(entity.scale, entity.rotation);
					entity.definition = InternString(definition);
					ReadProperties(fields[Property], fields.Count(Property), entity.properties);
				}
			}

			void ReadShapeEntity(const Patchset::Patch& patch, Patchset::Layer& layer, const pugi::xml_node& element,
				const fpVector2& offset)
			{
				enum { Name, Id, Position, Shape, ShapeDataValue };
				static constexpr const char* Names[] = {"Name", "Id", "Position", "Shape", "ShapeDataValue"};
				static constexpr NameSlots Slots(Names);
				const FirstChildren fields(element, Slots);
				Patchset::ShapeEntity shape;
				shape.name = fields.RequiredText(Name);
				shape.id = Patchset::ParseId(fields.RequiredText(Id));
				shape.position = Xml::GetVector2(fields.Required(Position), {}) + offset;
				const char* const type = fields.RequiredText(Shape);
				if (SameText(type, "Rectangle"))
				{
					shape.kind = Patchset::ShapeRectangle;
					shape.size = Xml::GetVector2(fields.Required(ShapeDataValue), {});
				}
				else if (!SameText(type, "Point"))
				{
					// Kept as a point, so that its name and place are still known.
					VEK_LOG_WARNING(Head(patch, layer) << " has an invalid ShapeEntity. Type: " << type);
				}
				layer.shapeEntities.push_back(std::move(shape));
			}

			void ReadScriptEntity(Patchset::Layer& layer, const pugi::xml_node& element, const fpVector2& offset)
			{
				enum { Id, Name, Definition, Area, Connections, Property };
				static constexpr const char* Names[] = {"Id", "Name", "Definition", "Area", "Connections", "Property"};
				static constexpr NameSlots Slots(Names);
				const FirstChildren fields(element, Slots);
				Patchset::ScriptEntity& script = layer.scriptEntities.emplace_back();
				script.id = Patchset::ParseId(fields.RequiredText(Id));
				script.name = fields.RequiredText(Name);
				script.definition = InternString(fields.RequiredText(Definition));
				script.area = ParseFpRect(fields.RequiredText(Area));
				script.area.x += offset.x;
				script.area.y += offset.y;

				enum { SourceContact, TargetContact, TargetId };
				static constexpr const char* ConnectionNames[] = {"SourceContact", "TargetContact", "TargetId"};
				static constexpr NameSlots ConnectionSlots(ConnectionNames);
				for (pugi::xml_node connection = ChildNamed(fields[Connections], "Connection"); connection;
					connection = NextNamed(connection, "Connection"))
				{
					const FirstChildren parts(connection, ConnectionSlots);
					Patchset::ScriptConnection read;
					read.sourceContact = parts.RequiredText(SourceContact);
					read.targetContact = parts.RequiredText(TargetContact);
					read.targetId = static_cast<int32_t>(Patchset::ParseId(parts.RequiredText(TargetId)));
					script.connections.push_back(std::move(read));
				}
				ReadProperties(fields[Property], fields.Count(Property), script.properties);
			}

			void ReadVisualEntity(Patchset::Layer& layer, const pugi::xml_node& element, bool isTexture,
				const fpVector2& offset, int32_t id)
			{
				enum { Position, Scale, Rotation, Color, Origin, Size, AssetName, RigidCharacter, Animation, TimeScale };
				static constexpr const char* Names[] = {"Position", "Scale", "Rotation", "Color", "Origin", "Size",
					"AssetName", "RigidCharacter", "Animation", "TimeScale"};
				static constexpr NameSlots Slots(Names);
				const FirstChildren fields(element, Slots);
				Patchset::VisualEntity visual;
				visual.id = id;
				visual.position = Xml::GetVector2(fields.Required(Position), {}) + offset;
				visual.scale = Xml::GetVector2(fields[Scale], fpVector2::One());
				visual.rotation = Xml::GetFloat(fields[Rotation], 0.0f);
				if (fields.Has(Color))
					visual.color = ParseColor32(fields[Color].child_value());

				if (isTexture)
				{
					visual.kind = Patchset::VisualTexture;
					const fpRect origin = ParseFpRect(fields.RequiredText(Origin));
					const fpVector2 size = Xml::GetVector2(fields.Required(Size), {});
					visual.pivot = {origin.x + size.x * origin.width, origin.y + size.y * origin.height};
					std::string asset = fields.RequiredText(AssetName);
					RemoveExtension(asset);
					visual.asset = InternStdString(ForwardSlashesInPlace(asset));
				}
				else
				{
					visual.kind = Patchset::VisualRigidCharacter;
					visual.asset = InternStdString(ForwardSlashes(fields.RequiredText(RigidCharacter)));
					visual.animation = InternString(fields.Text(Animation, ""));
					visual.timeScale = Xml::GetFloat(fields[TimeScale], 1.0f);
				}
				layer.visualEntities.push_back(visual);
			}

			// The count properties from the first (a Property itself, or null) on.
			void ReadProperties(pugi::xml_node property, uint32_t count, PropertyMap& properties)
			{
				if (count == 0)
					return;
				properties.Reserve(count);
				static constexpr const char* Names[] = {"Name", "Value"};
				static constexpr NameSlots Slots(Names);
				for (; property; property = NextNamed(property, "Property"))
				{
					const FirstChildren fields(property, Slots);
					const char* const name = fields.RequiredText(0);
					// A duplicate is reported before a missing Value ends the load.
					if (!fields.Has(1) && properties.Find(name))
						WarnDuplicateProperty(name);
					if (!properties.SetText(name, fields.RequiredText(1)))
						WarnDuplicateProperty(name);
				}
			}

			void WarnDuplicateProperty(const char* name) const
			{
				VEK_LOG_WARNING("Patchset \"" << patchset_.path << "\" has a duplicate property \"" << name << "\"");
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

			// An entity element and its kind, for the walk that reads them.
			struct Placement
			{
				pugi::xml_node element;
				int kind;
			};

			Patchset& patchset_;
			// Kept from layer to layer, so that the list is allocated once.
			std::vector<Placement> placements_;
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
