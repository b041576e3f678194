#pragma once

#include "Common/Shared/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	class DebugDraw;
	class Entity;
	class InputArchive;
	class OutputArchive;
	class PropertyMap;
	class ScriptGraph;
	struct UpdateContext;

	// One boolean connection of a script graph, from one node to another. The
	// value counts only in the wave whose generation is its stamp.
	struct ScriptConnection
	{
		int32_t source = -1;
		int32_t target = -1;
		bool value = false;
		uint32_t stamp = 0;
	};

	// What a wave hands to every node it evaluates: the update's time, the
	// wave's generation and the queue of the nodes whose inputs were written.
	struct ScriptEvaluationContext
	{
		const UpdateContext& time;
		uint32_t generation;
		std::vector<int32_t>* next;
	};

	// A connection of a script entity whose target is an entity of the level
	// rather than a node: how the level data names it.
	struct ScriptEntityLink
	{
		std::string_view sourceContact;
		std::string_view targetContact;
		int32_t targetId = 0;
	};

	// The base of every script node kind. A node is made by its kind's factory
	// (CreateScriptNode), added to its graph and owned by it; it passes boolean
	// signals from its input connections to its output connections once per
	// wave. Node and connection references are indices into the graph's tables.
	class ScriptNode
	{
	public:
		ScriptNode() = default;
		virtual ~ScriptNode() = default;
		ScriptNode(const ScriptNode&) = delete;
		ScriptNode& operator=(const ScriptNode&) = delete;

		// The kind's parameters from the script entity's properties.
		virtual void ReadParameters(const PropertyMap& /*properties*/) {}
		// A connection of this node that names an entity of the level.
		virtual void LinkEntity(Entity& /*entity*/, const ScriptEntityLink& /*link*/) {}
		// The node's rule: decides and writes every output list.
		virtual void Evaluate(ScriptEvaluationContext& context) = 0;
		virtual void DrawDebug(DebugDraw& /*draw*/) {}
		// Kinds with running state write the base chunk, then their own fields.
		virtual void Save(OutputArchive& archive) const { WriteState(archive); }
		virtual void Load(InputArchive& archive) { ReadState(archive); }

		// The "ScNo" chunk: tag, version 0, name, area, inputs, outputs.
		void WriteState(OutputArchive& archive) const;
		// Reads what WriteState wrote into a node the level build made again:
		// throws InputArchive::CorruptData on a wrong tag ("Invalid tag"), a newer
		// version ("Invalid version"), a bad string, a count the bytes left can't
		// hold ("Unexpected end of stream"), a count beyond 32 bits or, in a
		// graph, a connection index outside its table ("Size invalid or out of
		// range"). The node is then left partly read.
		void ReadState(InputArchive& archive);

		// Some input was written true in this wave.
		bool AnyInputTrue(const ScriptEvaluationContext& context) const;
		// Writes the value into every connection of the list, stamped with this
		// wave, and queues each target.
		void SetOutputs(const std::vector<int32_t>& list, bool value, ScriptEvaluationContext& context) const;
		void SignalOutputs(bool value, ScriptEvaluationContext& context) const { SetOutputs(outputs, value, context); }

		// Reads a list of connection indices (a varint count, then int32s),
		// checked against the graph's table when the node is in one.
		void ReadConnectionList(InputArchive& archive, std::vector<int32_t>& list) const;

		std::string name;
		// World units: the entity's area moved by its patch's place in the level.
		fpRect area{};
		std::vector<int32_t> inputs;
		std::vector<int32_t> outputs;
		uint32_t lastGeneration = 0;
		std::string typeName;
		int32_t index = -1;
		ScriptGraph* graph = nullptr;
	};
}
