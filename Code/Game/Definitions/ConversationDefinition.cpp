/*
 * Turns conversation XML into a tree of node objects. ConversationDefinition::Parse fills the
 * registry that maps element names to creators, then hands the element to its root Case. That Case
 * makes a node for each child element through the registry and calls the node's own Parse, so
 * nested Cases recurse through the same path. Each kind reads the common attributes through
 * IConversationNode::Parse before its own, and reports missing ones to the log while staying in
 * the tree. The finished tree can be asked whether an actor takes part, or flattened into a list.
 */
#include "Game/Definitions/ConversationDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"

#include <cstring>
#include <unordered_map>

namespace vek
{
	namespace
	{
		bool ReadBool(const pugi::xml_node& element, const char* attribute)
		{
			return Xml::GetAttributeBool(element, attribute, false);
		}

		// A null actor matches nobody; the test comes first so that Equals is not handed a null
		// pointer.
		bool Is(const mapped_const_string_ref& name, const char* actor)
		{
			return actor != nullptr && name.Equals(actor);
		}

		// The "Name" of the "Conversation" element the node sits in, for messages.
		const char* ConversationNameOf(pugi::xml_node element)
		{
			// Starts at the node itself, so passing the "Conversation" element works too. The walk
			// ends at pugixml's null node above the document. The returned text belongs to the XML
			// document and is valid only as long as it is.
			for (; element; element = element.parent())
				if (std::strcmp(element.name(), "Conversation") == 0)
					return element.attribute("Name").value();
			return "";
		}

		// What a Speak and an Ask both say: who, what, and in which style and name.
		template<class Line>
		void ReadLine(Line& line, const pugi::xml_node& element)
		{
			// A template because Speak and Ask have these four fields without sharing a base that
			// holds them.
			line.speaker = Xml::GetAttributeInterned(element, "Speaker", {});
			line.text = Xml::GetAttributeInterned(element, "Text", {});
			line.styleOverride = Xml::GetAttributeInterned(element, "StyleOverride", {});
			line.speakerNameOverride = Xml::GetAttributeInterned(element, "SpeakerNameOverride", {});
		}

		// Register, Create and Size all reach the same map through this reference. Only the map's
		// construction is guarded by the language; inserts and lookups take no lock, so
		// registration has to be finished before other threads look names up.
		std::unordered_map<std::string, ConversationNodeRegistry::Creator>& RegistryMap()
		{
			static std::unordered_map<std::string, ConversationNodeRegistry::Creator> map;
			return map;
		}

		// Each instantiation has the plain function signature that Creator points to; the new T is
		// returned as a pointer to its base, whose virtual destructor makes deleting it through
		// that pointer correct.
		template<class T>
		std::unique_ptr<IConversationNode> MakeNode()
		{
			return std::make_unique<T>();
		}
	}

	ConversationCondition ParseConversationCondition(const char* text)
	{
		ConversationCondition condition;
		if (text == nullptr)
			text = "";
		// Reading text[0] is valid for empty text as well, where it is the terminator. One "!" is
		// taken off: "!!a" negates and leaves the keyword "!a".
		if (text[0] == '!')
		{
			condition.negate = true;
			++text;
		}
		const std::vector<std::string> parts = SplitString(text, ":");
		// Relies on SplitString returning at least one part even for empty text, which then gives
		// the empty keyword.
		condition.keyword = InternStdString(parts[0]);
		// The first bound stops at two arguments, the second at the parts present. "a:b:c:d" gives
		// keyword "a" and arguments "b" and "c"; "a" leaves both arguments empty.
		for (std::size_t i = 0; i < condition.arguments.size() && i + 1 < parts.size(); ++i)
			condition.arguments[i] = parts[i + 1];
		return condition;
	}

	uint32_t ParseConversationNodeId(const char* text)
	{
		uint32_t value = 0;
		for (const char* c = text ? text : ""; *c != '\0'; ++c)
		{
			uint32_t digit = 0;
			if (*c >= '0' && *c <= '9')
				digit = static_cast<uint32_t>(*c - '0');
			else if (*c >= 'a' && *c <= 'z')
				digit = static_cast<uint32_t>(*c - 'a') + 10;
			// "1a" gives 1 * 36 + 10 = 46. Six digits always fit in 32 bits; from seven on the
			// value can wrap, so different texts can share an id. Leading zeros do not count: "01"
			// and "1" are both 1.
			value = value * 36u + digit;
		}
		return value;
	}

	void IConversationNode::Parse(pugi::xml_node element)
	{
		id = ParseConversationNodeId(Xml::GetAttributeText(element, "Id", ""));
		condition = ParseConversationCondition(Xml::GetAttributeText(element, "If", ""));
		label = Xml::GetAttributeInterned(element, "Label", {});
		advertised = ReadBool(element, "IsAdvertised");
	}

	// The default for kinds that name no actor, such as Wait, Script and Jump. A Jump's target
	// conversation is therefore not searched.
	bool IConversationNode::InvolvesActor(const char*) const
	{
		return false;
	}

	void ConversationCase::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		// Drops only this Case's references. A copied conversation shares its nodes with the
		// source, so new nodes are made below instead of parsing into the old ones, which would
		// change the source too.
		children.clear();
		for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
		{
			// Comments and text between the elements are nodes in pugixml as well, and would
			// otherwise be reported as unknown kinds.
			if (child.type() != pugi::node_element)
				continue;
			std::unique_ptr<IConversationNode> node = ConversationDefinition::CreateNode(child.name());
			if (!node)
			{
				// Nothing downstream can run a node that is not there, so the
				// element is left out rather than kept as a hole.
				VEK_LOG_ERROR("Unknown conversation node '" << child.name() << "' in conversation '"
															<< ConversationNameOf(element) << "'");
				continue;
			}
			std::shared_ptr<IConversationNode> shared(std::move(node));
			// A virtual call: for a nested Case it comes back into this function, one level deeper
			// for each level of nesting.
			shared->Parse(child);
			children.push_back(std::move(shared));
		}
	}

	// Recurses through nested Cases and stops at the first match; a Case without children gives
	// false. Conditions are not looked at, so a node whose "If" would not hold still counts.
	bool ConversationCase::InvolvesActor(const char* actor) const
	{
		for (const std::shared_ptr<IConversationNode>& child : children)
			if (child->InvolvesActor(actor))
				return true;
		return false;
	}

	// The pointers do not own their nodes and last only while the tree keeps them. The list is
	// appended to, not cleared. Children Speak, Case(Ask), Jump give Speak, Case, Ask, Jump.
	void ConversationCase::CollectNodes(std::vector<IConversationNode*>& nodes) const
	{
		for (const std::shared_ptr<IConversationNode>& child : children)
		{
			nodes.push_back(child.get());
			if (const auto* nested = dynamic_cast<const ConversationCase*>(child.get()))
				nested->CollectNodes(nodes);
		}
	}

	void ConversationSpeak::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		ReadLine(*this, element);
		// An empty speaker is not reported here, unlike in Ask, because a line may have none.
		if (text.empty())
			VEK_LOG_ERROR("Text empty in Speak conversation node");
	}

	bool ConversationSpeak::InvolvesActor(const char* actor) const
	{
		return Is(speaker, actor);
	}

	void ConversationAsk::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		ReadLine(*this, element);
		isShop = ReadBool(element, "IsShop");
		quickSelection = ReadBool(element, "QuickSelection");
		options.clear();
		// Spaces around an answer are trimmed, so "a, b" gives "a" and "b". Empty parts stay as
		// empty answers, which keeps the indexes of those after them.
		for (const std::string& part : SplitString(Xml::GetAttributeText(element, "Options", ""), ","))
			options.push_back(InternStdString(TrimString(part)));
		if (speaker.empty())
			VEK_LOG_ERROR("Speaker empty in Ask conversation node");
		if (text.empty())
			VEK_LOG_ERROR("Text empty in Ask conversation node");
	}

	bool ConversationAsk::InvolvesActor(const char* actor) const
	{
		return Is(speaker, actor);
	}

	void ConversationWait::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		seconds = Xml::GetAttributeFloat(element, "Seconds", 0.0f);
		if (seconds < 0.0f)
			VEK_LOG_ERROR("Seconds negative in Wait conversation node");
	}

	void ConversationFace::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		actor = Xml::GetAttributeInterned(element, "Actor", {});
		towards = Xml::GetAttributeInterned(element, "Towards", {});
		if (actor.empty())
			VEK_LOG_ERROR("Actor empty in Face conversation node");
		if (towards.empty())
			VEK_LOG_ERROR("Towards empty in Face conversation node");
	}

	// Only the actor that turns counts; the one named by "Towards" does not.
	bool ConversationFace::InvolvesActor(const char* name) const
	{
		return Is(actor, name);
	}

	void ConversationAnimate::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		actor = Xml::GetAttributeInterned(element, "Actor", {});
		input = Xml::GetAttributeInterned(element, "Input", {});
		inputValue = ReadBool(element, "InputValue");
		if (actor.empty())
			VEK_LOG_ERROR("Actor empty in Animate conversation node");
		if (input.empty())
			VEK_LOG_ERROR("Input empty in Animate conversation node");
	}

	bool ConversationAnimate::InvolvesActor(const char* name) const
	{
		return Is(actor, name);
	}

	void ConversationScript::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		trigger = Xml::GetAttributeInterned(element, "Trigger", {});
		skippable = ReadBool(element, "Skippable");
		if (trigger.empty())
			VEK_LOG_ERROR("Trigger empty in Script conversation node");
	}

	void ConversationBeginQuest::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		questName = Xml::GetAttributeInterned(element, "QuestName", {});
		if (questName.empty())
			VEK_LOG_ERROR("QuestName empty in BeginQuest conversation node");
	}

	void ConversationCompleteQuest::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		questName = Xml::GetAttributeInterned(element, "QuestName", {});
		if (questName.empty())
			VEK_LOG_ERROR("QuestName empty in CompleteQuest conversation node");
	}

	void ConversationPlaySound::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		cue = Xml::GetAttributeInterned(element, "Cue", {});
		onEntity = Xml::GetAttributeInterned(element, "OnEntity", {});
		if (cue.empty())
			VEK_LOG_ERROR("Cue empty in PlaySound conversation node");
	}

	bool ConversationPlaySound::InvolvesActor(const char* actor) const
	{
		// Without "OnEntity" the sound involves nobody, even when asked about an empty name.
		return !onEntity.empty() && Is(onEntity, actor);
	}

	void ConversationPlayQuake::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		quakeId = Xml::GetAttributeInterned(element, "QuakeId", {});
		if (quakeId.empty())
			VEK_LOG_ERROR("QuakeId empty in PlayQuake conversation node");
	}

	void ConversationJump::Parse(pugi::xml_node element)
	{
		IConversationNode::Parse(element);
		targetConversation = Xml::GetAttributeInterned(element, "TargetConversation", {});
		targetLabel = Xml::GetAttributeInterned(element, "TargetLabel", {});
		if (targetConversation.empty())
			VEK_LOG_ERROR("TargetConversation empty in Jump conversation node");
	}

	bool ConversationNodeRegistry::Register(const std::string& name, Creator creator)
	{
		return RegistryMap().emplace(name, creator).second;
	}

	std::unique_ptr<IConversationNode> ConversationNodeRegistry::Create(const std::string& name)
	{
		const auto& map = RegistryMap();
		const auto found = map.find(name);
		// The second member is the creator function, so this calls it and makes a fresh node on
		// each lookup.
		return found == map.end() ? nullptr : found->second();
	}

	std::size_t ConversationNodeRegistry::Size()
	{
		return RegistryMap().size();
	}

	void ConversationDefinition::RegisterNodeKinds()
	{
		// A function-local static runs its initialiser once, safely, whichever
		// thread loads conversations first.
		static const bool registered = [] {
			// A new kind needs a line here under its exact element name; without it
			// ConversationCase::Parse logs the element and skips it.
			ConversationNodeRegistry::Register("Case", &MakeNode<ConversationCase>);
			ConversationNodeRegistry::Register("Speak", &MakeNode<ConversationSpeak>);
			ConversationNodeRegistry::Register("Ask", &MakeNode<ConversationAsk>);
			ConversationNodeRegistry::Register("Wait", &MakeNode<ConversationWait>);
			ConversationNodeRegistry::Register("Face", &MakeNode<ConversationFace>);
			ConversationNodeRegistry::Register("Animate", &MakeNode<ConversationAnimate>);
			ConversationNodeRegistry::Register("Script", &MakeNode<ConversationScript>);
			ConversationNodeRegistry::Register("BeginQuest", &MakeNode<ConversationBeginQuest>);
			ConversationNodeRegistry::Register("CompleteQuest", &MakeNode<ConversationCompleteQuest>);
			ConversationNodeRegistry::Register("PlaySound", &MakeNode<ConversationPlaySound>);
			ConversationNodeRegistry::Register("PlayQuake", &MakeNode<ConversationPlayQuake>);
			ConversationNodeRegistry::Register("Jump", &MakeNode<ConversationJump>);
			return true;
		}();
		(void)registered;
	}

	std::unique_ptr<IConversationNode> ConversationDefinition::CreateNode(const std::string& elementName)
	{
		return ConversationNodeRegistry::Create(elementName);
	}

	void ConversationDefinition::Parse(pugi::xml_node element)
	{
		// Has to come before the root is read, since with an empty registry every child element
		// would be unknown and left out.
		RegisterNodeKinds();
		root.Parse(element);
	}

	template<>
	DefinitionTable<ConversationDefinition>& DefinitionTable<ConversationDefinition>::Instance()
	{
		static DefinitionTable<ConversationDefinition> table(
			"Conversations", "Conversation", "@Name", "Definitions/conversations.xml", 3);
		return table;
	}
}
