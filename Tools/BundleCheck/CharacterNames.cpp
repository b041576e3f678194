/*
 * Lists the names that entity definitions and the weapon table expect a character or its animation
 * machines to have, and supplies the checks that look those names up. The two halves meet only
 * through a kind and a string "<entity>/<name>": the collector writes both, and the resolver
 * registered under that kind splits the string again. A resolver answers with an empty string when
 * the name holds and with a short reason when it doesn't. Both halves read the shared definition
 * tables, so these must be loaded before names are collected or resolved.
 */
#include "CharacterNames.h"

#include "BundleCheck.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/AudioComponentDefinition.h"
#include "Game/Definitions/AnimationDefinition.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/DeathCharacterComponentDefinition.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Posix/Engine/FileHandler.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vek
{
	namespace
	{
		// Any non-empty answer from a resolver is a failure, so this text can stand alone or begin
		// a longer reason.
		const std::string NotFound = "not found";

		// The cast is unchecked, so the caller must pair Definition with the type index that
		// belongs to it. A record without a definition is passed over, and null means that none
		// was found. The pointer is borrowed from the entity's record and must not outlive it.
		template<class Definition>
		const Definition* FindComponent(const EntityDefinition& entity, int32_t type)
		{
			for (const ComponentRecord& record : entity.records)
				if (record.type == type && record.definition)
					return static_cast<const Definition*>(record.definition.get());
			return nullptr;
		}

		const RigidCharacterComponentDefinition* CharacterOf(const EntityDefinition& entity)
		{
			return FindComponent<RigidCharacterComponentDefinition>(entity, RigidCharacterComponent::ComponentTypeIndex);
		}

		const AnimationComponentDefinition* AnimationOf(const EntityDefinition& entity)
		{
			return FindComponent<AnimationComponentDefinition>(entity, AnimationComponent::ComponentTypeIndex);
		}

		// The character file read whole, as the game reads it but for its
		// pictures; null when it is absent or does not read.
		std::shared_ptr<const RigidCharacterDefinition> ReadCharacter(const std::string& path)
		{
			SharedByteArray bytes;
			const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
			// An empty file counts as absent.
			if (size <= 0)
				return nullptr;
			auto definition = std::make_shared<RigidCharacterDefinition>();
			try
			{
				definition->LoadFromBytes(bytes.get(), static_cast<std::size_t>(size), nullptr);
			}
			catch (const std::exception&)
			{
				// A malformed file becomes null rather than ending the whole check, so the
				// resolver can report it by its path.
				return nullptr;
			}
			// Loading can return without throwing and still leave the definition unloaded.
			return definition->IsLoaded() ? definition : nullptr;
		}

		// "<entity>/<name>" split at its first slash.
		std::pair<std::string, std::string> Split(const std::string& name)
		{
			// "player/damage" gives "player" and "damage", and "a/b/c" gives "a" and "b/c".
			// Without a slash the whole string is the entity and the name is empty.
			const std::size_t slash = name.find('/');
			if (slash == std::string::npos)
				return {name, std::string()};
			return {name.substr(0, slash), name.substr(slash + 1)};
		}

		const EntityDefinition* FindEntity(const std::string& name)
		{
			return DefinitionTable<EntityDefinition>::Instance().Find(InternString(name.c_str()));
		}
	}

	void CollectCharacterNames(std::vector<NameUse>& uses)
	{
		for (const auto& record : DefinitionTable<EntityDefinition>::Instance().GetRecords())
		{
			const auto& entity = static_cast<const EntityDefinition&>(*record);
			if (entity.abstract)
				continue;
			const std::string name = entity.name.c_str();
			const std::string where = "Definitions/entities.xml: Entity '" + name + "'";
			// An empty field means that the definition asks for nothing, so it adds no use. For an
			// entity "crawler", the name "stepL" is stored as "crawler/stepL".
			const auto use = [&](const std::string& at, const char* kind, const mapped_const_string_ref& given) {
				if (!given.empty())
					uses.push_back({at, kind, name + "/" + given.c_str()});
			};
			const RigidCharacterComponentDefinition* character = CharacterOf(entity);
			// Without a character file these two fields are not collected. The death input below
			// stays outside this test because it is looked up in the machines, not in the file.
			if (character && !character->file.empty())
			{
				use(where, "character animation", character->animation);
				if (character->blinkEnabled)
					use(where, "blink part", character->blinkPartPrefix);
			}
			if (const auto* death = FindComponent<DeathCharacterComponentDefinition>(
					entity, DeathCharacterComponent::ComponentTypeIndex))
				use(where, "animation input", death->animationInput);
			// A crusher poses its housing and its ram by these bones.
			if (entity.components.Test(CrusherComponent::ComponentTypeIndex))
			{
				static const mapped_const_string_ref base = InternString("base");
				static const mapped_const_string_ref piston = InternString("piston");
				use(where, "character bone", base);
				use(where, "character bone", piston);
			}

			// A weapon of its own plays its attack on the entity's machines.
			if (const auto* attack =
					FindComponent<AttackComponentDefinition>(entity, AttackComponent::ComponentTypeIndex))
				for (const auto& [weaponName, weapon] : attack->weapons)
				{
					// The weapon's name goes into the place, since one entity can list several
					// weapons and a report must tell them apart.
					const std::string at = where + " (weapon '" + weaponName.c_str() + "')";
					use(at, "animation trigger", weapon.attackAnimation);
					// Its shots leave from this bone of the entity's character.
					use(at, "character bone", weapon.projectileOriginBone);
				}

			const AnimationComponentDefinition* animation = AnimationOf(entity);
			// The weapons are handled before this exit, so an attack trigger on an entity without
			// an AnimationComponent is still collected and can be reported.
			if (!animation)
				continue;
			if (animation->enableFootstepEffects)
			{
				use(where, "character event", InternString("stepL"));
				use(where, "character event", InternString("stepR"));
				use(where, "character bone", animation->leftFootBone);
				use(where, "character bone", animation->rightFootBone);
			}
			use(where, "character event", animation->attackEffectFrameMarker);
			use(where, "character locator", animation->attackEffectLocator);
			// What the machines' states play; a state with a fallback plays
			// whichever the character has, and one that removes plays nothing.
			for (const mapped_const_string_ref& machineName : animation->animations)
			{
				const AnimationDefinition* machine = DefinitionTable<AnimationDefinition>::Instance().Find(machineName);
				if (!machine)
					continue;
				for (const auto& state : machine->machine.states)
				{
					// States with a negative parent index ask for no animation either.
					if (state.parent < 0 || state.data.removeAnimation || !state.data.fallbackAnimation.empty())
						continue;
					const std::string at = "Definitions/animations.xml: Animation '" + std::string(machineName.c_str()) +
						"' state '" + state.name.c_str() + "'";
					// A state that names no animation plays the one called like itself: a state
					// "walk" with an empty field asks for "walk". The place names the machine
					// while the use names the entity, so a machine shared by two entities is
					// checked against both characters.
					use(at, "character animation", state.data.animation.empty() ? state.name : state.data.animation);
				}
			}
		}
		// The weapons of the weapon table are the player's tools: their
		// attacks play on the player's machines.
		const mapped_const_string_ref player =
			Constants::Current ? Constants::Current->playerEntityDefinitionId : mapped_const_string_ref{};
		// Without constants or a player entity there is no one to check the weapon table against.
		// This must stay the last step, because returning here skips whatever follows.
		if (player.empty())
			return;
		for (const auto& record : DefinitionTable<WeaponDefinition>::Instance().GetRecords())
		{
			const auto& weapon = static_cast<const WeaponDefinition&>(*record);
			if (!weapon.abstract && !weapon.attackAnimation.empty())
				uses.push_back({"Definitions/weapons.xml: Weapon '" + std::string(weapon.name.c_str()) + "'",
					"animation trigger", std::string(player.c_str()) + "/" + weapon.attackAnimation.c_str()});
		}
	}

	void RegisterCharacterResolvers(BundleCheck& check)
	{
		// Each file read once, for all the names asked of it.
		auto characters = std::make_shared<std::map<std::string, std::shared_ptr<const RigidCharacterDefinition>>>();
		// Wraps a yes-or-no test on a loaded character into a full resolver. The returned lambda
		// holds the map by shared pointer, so all resolvers made here share one cache, and it
		// lives on after this function returns.
		const auto onCharacter = [characters](auto has) {
			return [characters, has](const std::string& given) {
				const auto [entityName, name] = Split(given);
				const EntityDefinition* entity = FindEntity(entityName);
				// An empty answer passes the name. Each return spells out std::string because the
				// lambda's return type is deduced and all of them must agree.
				if (!entity)
					return std::string();
				const RigidCharacterComponentDefinition* character = CharacterOf(*entity);
				if (!character || character->file.empty())
					return std::string("has no character");
				const std::string file = character->file.c_str();
				auto found = characters->find(file);
				// A failed read is stored as null too, so a bad file is tried once and each name
				// asked of it gets the same reason.
				if (found == characters->end())
					found = characters->emplace(file, ReadCharacter(file)).first;
				if (!found->second)
					return "has no character: " + file + " does not read";
				return has(*found->second, InternString(name.c_str())) ? std::string() : NotFound + " in " + file;
			};
		};
		// "<entity>/<loop>": a loop the entity's AudioComponent lists, which
		// the code plays on it by that name.
		check.SetResolver("entity loop", [](const std::string& given) {
			const auto [entityName, name] = Split(given);
			const EntityDefinition* entity = FindEntity(entityName);
			if (!entity)
				return std::string();
			const auto* audio = FindComponent<AudioComponentDefinition>(*entity, AudioComponent::ComponentTypeIndex);
			if (!audio)
				return std::string("has no AudioComponent");
			for (const AudioComponentDefinition::Loop& loop : audio->loops)
				if (loop.name == name)
					return std::string();
			return NotFound + " among its AudioComponent's loops";
		});
		using Definition = RigidCharacterDefinition;
		check.SetResolver("character animation", onCharacter([](const Definition& d, mapped_const_string_ref name) {
			return d.animationNames.find(name) != d.animationNames.end();
		}));
		check.SetResolver("character locator", onCharacter([](const Definition& d, mapped_const_string_ref name) {
			return d.locatorNames.find(name) != d.locatorNames.end();
		}));
		check.SetResolver("character bone", onCharacter([](const Definition& d, mapped_const_string_ref name) {
			return d.boneNames.find(name) != d.boneNames.end();
		}));
		// A blink hides the parts whose names begin with the prefix.
		check.SetResolver("blink part", onCharacter([](const Definition& d, mapped_const_string_ref prefix) {
			// substr stops at the end of a shorter name, so the prefix "eye" matches "eyeL" but
			// not "ey". An empty prefix would match any part, but the collector never passes one
			// on.
			const std::string_view begin(prefix.c_str());
			for (const Definition::Part& part : d.parts)
				if (std::string_view(part.name.c_str()).substr(0, begin.size()) == begin)
					return true;
			return false;
		}));
		// An event is a frame's label in any of the character's animations.
		check.SetResolver("character event", onCharacter([](const Definition& d, mapped_const_string_ref name) {
			for (const Definition::Frame& frame : d.frames)
				if (frame.label == name)
					return true;
			return false;
		}));

		// An input of one of the entity's machines, of the type the code sets.
		const auto input = [](bool trigger) {
			// The flag is captured by value because the resolver runs after this call has ended.
			return [trigger](const std::string& given) {
				const auto [entityName, name] = Split(given);
				const EntityDefinition* entity = FindEntity(entityName);
				if (!entity)
					return std::string();
				const AnimationComponentDefinition* animation = AnimationOf(*entity);
				if (!animation)
					return std::string("has no AnimationComponent");
				const mapped_const_string_ref wanted = InternString(name.c_str());
				for (const mapped_const_string_ref& machineName : animation->animations)
				{
					const AnimationDefinition* machine =
						DefinitionTable<AnimationDefinition>::Instance().Find(machineName);
					if (!machine)
						continue;
					const int32_t index = machine->machine.FindInput(wanted);
					// A negative index means that this machine lacks the input, so the next one is
					// tried.
					if (index < 0)
						continue;
					const bool isTrigger = machine->machine.inputs[index].type == HFSMInputDefinition::Trigger;
					// The first machine that has the input decides. If a trigger is wanted and
					// that machine holds the name as another type, the answer is "is no trigger"
					// and later machines are not looked at.
					if (isTrigger == trigger)
						return std::string();
					return std::string(trigger ? "is no trigger" : "is a trigger");
				}
				return NotFound;
			};
		};
		// Accepts an input of any type but a trigger; the next line accepts triggers alone.
		check.SetResolver("animation input", input(false));
		check.SetResolver("animation trigger", input(true));
	}
}
