#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// The "If" text of a node. A node runs when the keyword's truth differs from
	// negate; the empty keyword is true, so a node without "If" always runs and a
	// lone "!" never does. The conversation simulator evaluates the keywords; the
	// reader accepts any.
	struct ConversationCondition
	{
		bool negate = false;
		mapped_const_string_ref keyword;
		// The second and third ':'-separated parts, "" when not given.
		std::array<std::string, 2> arguments;
	};

	// "!" first negates; the rest is cut at every ':' (empty parts count): the
	// keyword, then up to two arguments; further parts are dropped.
	ConversationCondition ParseConversationCondition(const char* text);

	// The "Id" text as base-36 digits ('0'-'9', 'a'-'z'), wrapping in 32 bits;
	// every other character, upper-case letters too, counts as the digit 0.
	uint32_t ParseConversationNodeId(const char* text);

	// One node of a conversation tree. Nodes are made by element name through
	// ConversationNodeRegistry; every kind's Parse reads the common attributes
	// first, then its own, and logs what is wrong with them without dropping the
	// node.
	class IConversationNode
	{
	public:
		virtual ~IConversationNode() = default;
		// "Id", "If", "Label" and "IsAdvertised", all four set from the element.
		virtual void Parse(pugi::xml_node element);
		// Whether running this node involves the actor of that name.
		virtual bool InvolvesActor(const char* actor) const;

		ConversationCondition condition;
		// Identity in the conversation history, tested by "first_time"; nodes
		// without "Id" share 0.
		uint32_t id = 0;
		// What a Jump's "TargetLabel" finds.
		mapped_const_string_ref label;
		// A walk from the start that meets an eligible node with it set makes the
		// conversation advertised.
		bool advertised = false;
	};

	// A node that holds nodes. Its children are shared, so that a copied
	// conversation shares its source's node objects.
	class ConversationCase : public IConversationNode
	{
	public:
		// Replaces the children with the element's child elements, whatever a
		// template gave. An element whose name no kind is registered under logs an
		// ERROR naming it and the conversation, and is skipped.
		void Parse(pugi::xml_node element) override;
		// True when any child involves the actor.
		bool InvolvesActor(const char* actor) const override;
		// Appends every node below this one in pre-order: a nested Case, then its
		// nodes, then its next sibling. This Case itself is not appended.
		void CollectNodes(std::vector<IConversationNode*>& nodes) const;

		std::vector<std::shared_ptr<IConversationNode>> children;
	};

	class ConversationSpeak : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;
		bool InvolvesActor(const char* actor) const override;

		// Empty: the line shows without a speaking actor.
		mapped_const_string_ref speaker;
		// Localisation key of the line.
		mapped_const_string_ref text;
		// A speaking style used instead of the speaker's own.
		mapped_const_string_ref styleOverride;
		// The name shown on the name tag instead of the speaker's.
		mapped_const_string_ref speakerNameOverride;
	};

	class ConversationAsk : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;
		bool InvolvesActor(const char* actor) const override;

		mapped_const_string_ref speaker;
		mapped_const_string_ref text;
		mapped_const_string_ref styleOverride;
		mapped_const_string_ref speakerNameOverride;
		// Puts the interface into its shop state while the question is shown.
		bool isShop = false;
		bool quickSelection = false;
		// Localisation keys of the answers; the chosen one's index, from 0, is
		// what the condition "answer" tests. Never empty once read.
		std::vector<mapped_const_string_ref> options;
	};

	class ConversationWait : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;

		// A negative value is kept: the wait ends on its first update.
		float seconds = 0.0f;
	};

	class ConversationFace : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;
		bool InvolvesActor(const char* actor) const override;

		mapped_const_string_ref actor;
		// Another actor, "left" or "right".
		mapped_const_string_ref towards;
	};

	class ConversationAnimate : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;
		bool InvolvesActor(const char* actor) const override;

		mapped_const_string_ref actor;
		// A trigger input is fired, a boolean one set to inputValue.
		mapped_const_string_ref input;
		bool inputValue = false;
	};

	class ConversationScript : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref trigger;
		// While skipping, a skippable trigger is not fired; an unskippable one is,
		// and holds off the skip.
		bool skippable = false;
	};

	class ConversationBeginQuest : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref questName;
	};

	class ConversationCompleteQuest : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref questName;
	};

	class ConversationPlaySound : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;
		// Only a non-empty "OnEntity" involves anyone.
		bool InvolvesActor(const char* actor) const override;

		mapped_const_string_ref cue;
		// The actor at whose centre the sound plays, when found.
		mapped_const_string_ref onEntity;
	};

	class ConversationPlayQuake : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref quakeId;
	};

	class ConversationJump : public IConversationNode
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref targetConversation;
		// Empty: the start of the target conversation.
		mapped_const_string_ref targetLabel;
	};

	// Element names to node kinds, for the whole program run. The map is a
	// function-local static, so it is made on first use by whichever thread
	// reads conversations first.
	class ConversationNodeRegistry
	{
	public:
		using Creator = std::unique_ptr<IConversationNode> (*)();

		// Adds the kind and returns true, or returns false and changes nothing
		// when the name is already present.
		static bool Register(const std::string& name, Creator creator);
		// A new node of the kind registered under name, or null.
		static std::unique_ptr<IConversationNode> Create(const std::string& name);
		static std::size_t Size();
	};

	// A conversation: its root Case is the "Conversation" element itself.
	// Reading one never fails; bad node attributes are logged by their nodes.
	class ConversationDefinition : public DefinitionBase_AutoDecl<ConversationDefinition>
	{
	public:
		// Registers the node kinds (first call only), then reads the root.
		void Parse(pugi::xml_node element) override;

		// Fills the registry once per program run, "Case" first and "Jump" last;
		// later calls do nothing.
		static void RegisterNodeKinds();
		// A new node of the kind registered under the element name, or null.
		static std::unique_ptr<IConversationNode> CreateNode(const std::string& elementName);

		ConversationCase root;
	};

	// "Definitions/conversations.xml", load group 3.
	template<>
	DefinitionTable<ConversationDefinition>& DefinitionTable<ConversationDefinition>::Instance();
}
