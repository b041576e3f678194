#include "Game/Definitions/BehaviorDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"

#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr int32_t MaxChildren = 255;

		struct Decorator
		{
			int32_t kind;
			bool value;
		};

		// An attribute that wraps its node: "Succeed", "Invert" or "Repeat"
		// with a value beginning with t, T, f or F.
		bool ReadDecorator(const pugi::xml_attribute& attribute, Decorator& decorator)
		{
			const std::string_view name = attribute.name();
			const char first = attribute.value()[0];
			const bool isTrue = first == 't' || first == 'T';
			if (!isTrue && first != 'f' && first != 'F')
				return false;
			if (name == "Succeed")
				decorator = {BehaviorKindSucceed, isTrue};
			else if (name == "Invert")
				decorator = {BehaviorKindInvert, isTrue};
			else if (name == "Repeat")
				decorator = {BehaviorKindRepeat, isTrue};
			else
				return false;
			return true;
		}

		// Gives each node its parent by walking the templates in pre-order,
		// each node followed by as many subtrees as its header counts. A node
		// left out by the compiler still counts in its parent's header, so the
		// walk stops at the end of the list.
		void LinkParents(BehaviorProgram& program, std::size_t& next, int32_t parent)
		{
			if (next >= program.nodes.size())
				return;
			const std::size_t self = next++;
			program.nodes[self].parent = parent;
			const uint8_t children
				= program.data[static_cast<std::size_t>(program.nodes[self].dataOffset) + BehaviorFrameChildCount];
			for (uint8_t i = 0; i < children; ++i)
				LinkParents(program, next, static_cast<int32_t>(self));
		}

		void Link(BehaviorProgramSet& programSet, BehaviorProgram& program)
		{
			if (program.nodes.empty())
				return;
			const auto count = static_cast<int32_t>(program.nodes.size());
			for (BehaviorNode& node : program.nodes)
			{
				node.parent = count;
				node.children.clear();
				node.eventChildren.clear();
			}
			std::size_t next = 0;
			LinkParents(program, next, count);
			const auto programCount = static_cast<int32_t>(programSet.programs.size());
			for (int32_t i = 0; i < count; ++i)
			{
				BehaviorNode& node = program.nodes[static_cast<std::size_t>(i)];
				uint8_t* frame = program.data.data() + node.dataOffset;
				const bool isEvent = frame[0] == BehaviorKindEvent;
				// A record over a template keeps the template's tree but not its
				// handler programs: its Event nodes then hear nothing.
				if (isEvent && ReadFrameField<int32_t>(frame, 8) >= programCount)
				{
					VEK_LOG_ERROR("Behavior event node without its handler program in: " << program.name);
					WriteFrameField(frame, 12, uint32_t{0});
				}
				if (node.parent >= count)
					continue;
				BehaviorNode& parent = program.nodes[static_cast<std::size_t>(node.parent)];
				parent.children.push_back(i);
				if (isEvent)
					parent.eventChildren.push_back(i);
			}
		}
	}

	void BehaviorDefinition::Parse(pugi::xml_node element)
	{
		stackSize = Xml::GetAttributeInt(element, "StackSize", stackSize);
		persistent = Xml::GetAttributeBool(element, "Persistent", persistent);
		// A copy of a template keeps the template's main program.
		programSet.name = name.ToStdString();
		programSet.programs.resize(1);
		programSet.programs[0].name = programSet.name;
		// Tests and tools that read the tables without the game's start-up
		// still get the kinds' names and the structural kinds.
		RegisterBehaviorNodeKinds();
		const pugi::xml_node root
			= element.find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
		if (root)
		{
			// A tree of its own names what it names from 1 again.
			programSet.names.clear();
			Compile(0, root);
		}
		for (BehaviorProgram& program : programSet.programs)
			Link(programSet, program);
	}

	void BehaviorDefinition::Compile(int32_t programIndex, pugi::xml_node node)
	{
		const BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
		const int32_t id = registry.Lookup(node.name());
		const BehaviorNodeKind& kind = registry.Get(id);

		int32_t allChildren = 0;
		int32_t namedChildren = 0;
		for (const pugi::xml_node child : node.children())
		{
			++allChildren;
			if (*child.name() != '\0')
				++namedChildren;
		}
		if (allChildren > MaxChildren)
		{
			VEK_LOG_ERROR("Too many children for node: " << kind.name << " (max = " << MaxChildren << ")");
			return;
		}
		if (kind.childCount != AnyBehaviorChildren && allChildren != kind.childCount)
		{
			VEK_LOG_ERROR("Invalid number of child behavior nodes for node: " << kind.name);
			return;
		}

		PropertyMap properties;
		std::vector<Decorator> decorators;
		for (const pugi::xml_attribute attribute : node.attributes())
		{
			Decorator decorator{};
			if (ReadDecorator(attribute, decorator))
				decorators.push_back(decorator);
			else
				properties.Set(attribute.name(), Variant(std::string(attribute.value())));
		}

		std::vector<int32_t> wrappers;
		if (decorators.size() == 1 && decorators[0].kind == BehaviorKindSucceed)
			wrappers = decorators[0].value ? std::vector<int32_t>{BehaviorKindSucceed}
										   : std::vector<int32_t>{BehaviorKindInvert, BehaviorKindSucceed};
		else if (decorators.size() == 1 && decorators[0].value)
			wrappers = {decorators[0].kind};
		else if (!decorators.empty())
			VEK_LOG_WARNING("Bad set of inline decorators for node: " << kind.name);
		for (const int32_t wrapper : wrappers)
			AppendNode(programIndex, wrapper, pugi::xml_node(), PropertyMap(), 0);

		for (const pugi::xml_node child : node.children())
			if (*child.name() == '\0')
				VEK_LOG_WARNING("Empty behavior node. Bad XML comment? Offset: " << child.offset_debug());
		AppendNode(programIndex, id, node, std::move(properties), namedChildren);

		if (id != BehaviorKindEvent)
		{
			for (const pugi::xml_node child : node.children())
				if (*child.name() != '\0')
					Compile(programIndex, child);
			return;
		}
		// The handler is a program of its own, whose index the Event's read
		// recorded as the program count before this append. It is appended
		// even when the one child is no element, so that the index never names
		// another Event's handler.
		const auto handler = static_cast<int32_t>(programSet.programs.size());
		programSet.programs.push_back(
			{programSet.programs[static_cast<std::size_t>(programIndex)].name + "Event", {}, {}});
		for (const pugi::xml_node child : node.children())
			if (*child.name() != '\0')
				Compile(handler, child);
	}

	void BehaviorDefinition::AppendNode(
		int32_t programIndex, int32_t kindId, pugi::xml_node element, PropertyMap properties, int32_t namedChildren)
	{
		const BehaviorNodeKind& kind = BehaviorNodeKindRegistry::Instance().Get(kindId);
		BehaviorProgram& program = programSet.programs[static_cast<std::size_t>(programIndex)];
		BehaviorNode& node = program.nodes.emplace_back();
		node.properties = std::move(properties);
		if (kind.read == nullptr)
		{
			VEK_LOG_WARNING("Missing read function for node " << kind.name);
			return;
		}
		BehaviorReadContext context{programSet, program, element, node, namedChildren};
		kind.read(context);
	}

	template<>
	DefinitionTable<BehaviorDefinition>& DefinitionTable<BehaviorDefinition>::Instance()
	{
		static DefinitionTable<BehaviorDefinition> table(
			"BehaviorDefinitions", "Behavior", "@Name", "Definitions/behaviors.xml", 2);
		return table;
	}
}
