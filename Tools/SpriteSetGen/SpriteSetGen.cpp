// Writes a sprite set's "spriteset.dat" from its readable XML description:
//
//     vek_spriteset_gen <input.xml> <output spriteset.dat>
//
// The description, every attribute optional unless marked:
//
//   <SpriteSet FrameRate="30" HeaderValue1="0" HeaderValue2="0">
//     <Definition Name="button" Id="1" Image="UI/button_frame" OffsetX="-24"
//                 OffsetY="-12" FrameCount="20" Extra1="0" Extra2="0" Extra3="0">
//       <Instance Name="glow" Definition="glow" Layer="0" X="0" Y="0"
//                 Rotation="0" ScaleX="1" ScaleY="1" FirstFrame="0"
//                 LastFrame="19" R="1" G="1" B="1" A="1" Enabled="1">
//         <Keyframe First="0" Last="9" X="0" Y="0" ScaleX="1" ScaleY="1"
//                   Rotation="0" R="255" G="255" B="255" A="255"/>
//       </Instance>
//       <Label Frame="0" Name="intro"/>              (Frame and Name required)
//       <Shape Name="bounds" Kind="3">
//         <Keyframe First="0" Last="19"/>
//         <Points>0 0 48 0 48 24 0 24</Points>
//       </Shape>
//     </Definition>
//   </SpriteSet>
//
// Instances, labels and shapes are written in the order they stand, each kind
// after the one before. The header's totals are counted from the records; the
// attributes InstanceTotal, KeyframeTotal and DefinitionCount of <SpriteSet>
// replace them, so that tests can make files whose header disagrees with
// their records.

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
	// Gathers the output in memory, every number with its lowest byte first whatever the machine.
	// Since nothing goes to disk from here, an error halfway through a description leaves no
	// partial file.
	class Writer
	{
	public:
		// Keeps the low eight bits, so U16 can hand over its value without masking it first.
		void U8(std::uint32_t value) { bytes_.push_back(static_cast<char>(value & 0xFF)); }
		void U16(std::uint32_t value)
		{
			U8(value);
			U8(value >> 8);
		}
		void U32(std::uint32_t value)
		{
			U16(value & 0xFFFF);
			U16(value >> 16);
		}
		// Copies the bit pattern, since reading a float through an integer pointer is undefined:
		// 1.0 goes out as 00 00 80 3F.
		void F32(float value)
		{
			std::uint32_t bits = 0;
			std::memcpy(&bits, &value, sizeof bits);
			U32(bits);
		}
		// A 16-bit length and then the characters, with no terminator. The length is in bytes, so
		// a UTF-8 letter outside ASCII counts as more than one.
		void String(const std::string& text, const std::string& what)
		{
			U16(Count(text.size(), what));
			bytes_ += text;
		}

		const std::string& Bytes() const { return bytes_; }

		// Throws rather than cutting the number down: 65536 would be written as 0, and a reader
		// would take the records after it for something else. The text in what tells the user
		// where in the description the limit was passed.
		static std::uint32_t Count(std::size_t count, const std::string& what)
		{
			if (count > 0xFFFF)
				throw std::runtime_error(what + ": more than 65535 entries or characters");
			return static_cast<std::uint32_t>(count);
		}

	private:
		std::string bytes_;
	};

	// The fallback stands in for a missing attribute; the defaults of the format are therefore the
	// values given at each call.
	std::uint32_t Unsigned(const pugi::xml_node& node, const char* name, std::uint32_t fallback)
	{
		const pugi::xml_attribute attribute = node.attribute(name);
		return attribute ? attribute.as_uint(fallback) : fallback;
	}

	float Float(const pugi::xml_node& node, const char* name, float fallback)
	{
		const pugi::xml_attribute attribute = node.attribute(name);
		return attribute ? attribute.as_float(fallback) : fallback;
	}

	std::string Text(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_string(""); }

	// Tests only that the attribute is there; an empty value passes.
	std::string Required(const pugi::xml_node& node, const char* name)
	{
		if (!node.attribute(name))
			throw std::runtime_error(std::string("<") + node.name() + "> without " + name);
		return node.attribute(name).as_string();
	}

	// Collected into a vector because the file wants the number of records before the records
	// themselves. Only direct children with the name count, in document order. The nodes are
	// handles into the document, which must outlive them.
	std::vector<pugi::xml_node> Children(const pugi::xml_node& node, const char* name)
	{
		std::vector<pugi::xml_node> children;
		for (const pugi::xml_node& child : node.children(name))
			children.push_back(child);
		return children;
	}

	// One record of 33 bytes, used for instances and shapes alike: two 16-bit frame numbers, five
	// floats, four 16-bit colours and a closing byte.
	void WriteKeyframe(Writer& out, const pugi::xml_node& keyframe)
	{
		out.U16(Unsigned(keyframe, "First", 0));
		out.U16(Unsigned(keyframe, "Last", 0));
		out.F32(Float(keyframe, "X", 0.0f));
		out.F32(Float(keyframe, "Y", 0.0f));
		out.F32(Float(keyframe, "ScaleX", 1.0f));
		out.F32(Float(keyframe, "ScaleY", 1.0f));
		out.F32(Float(keyframe, "Rotation", 0.0f));
		// Colours are whole numbers up to 255 here, while an instance has floats with 1 as the
		// full value.
		for (const char* channel : {"R", "G", "B", "A"})
			out.U16(Unsigned(keyframe, channel, 255));
		// No attribute feeds this byte, but it belongs to the record: without it everything after
		// would shift by one.
		out.U8(0);
	}

	std::vector<float> ParsePoints(const std::string& text, const std::string& shape)
	{
		std::vector<float> points;
		std::istringstream in(text);
		float value = 0.0f;
		while (in >> value)
			points.push_back(value);
		// The loop ends at the end of the text or at a word that is no number, and only the
		// stream's end flag tells them apart: "0 0 x" stops at the x with text still left. Empty
		// text gives no points.
		if (!in.eof())
			throw std::runtime_error("shape " + shape + ": points are not numbers");
		return points;
	}

	// Summed over all definitions; Build hands the same object to each WriteDefinition and then
	// puts the sums into the header.
	struct Totals
	{
		std::size_t instances = 0;
		std::size_t keyframes = 0;
	};

	// Appends one definition: its fixed fields, the three counts, then the instances, labels and
	// shapes. The order and width of these writes are the file format, so a change here needs the
	// same change in whatever reads the file.
	void WriteDefinition(Writer& out, const pugi::xml_node& definition, Totals& totals)
	{
		const std::string name = Text(definition, "Name");
		const std::vector<pugi::xml_node> instances = Children(definition, "Instance");
		const std::vector<pugi::xml_node> labels = Children(definition, "Label");
		const std::vector<pugi::xml_node> shapes = Children(definition, "Shape");

		out.U32(Unsigned(definition, "Id", 0));
		out.String(name, "definition name");
		out.String(Text(definition, "Image"), "image of " + name);
		out.F32(Float(definition, "OffsetX", 0.0f));
		out.F32(Float(definition, "OffsetY", 0.0f));
		out.U32(Unsigned(definition, "FrameCount", 0));
		out.U32(Unsigned(definition, "Extra1", 0));
		out.U32(Unsigned(definition, "Extra2", 0));
		out.U32(Unsigned(definition, "Extra3", 0));
		// All three counts stand together ahead of the first record, which is why the children
		// were collected at the top.
		out.U16(Writer::Count(instances.size(), "instances of " + name));
		out.U16(Writer::Count(labels.size(), "labels of " + name));
		out.U16(Writer::Count(shapes.size(), "shapes of " + name));

		for (const pugi::xml_node& instance : instances)
		{
			const std::vector<pugi::xml_node> keyframes = Children(instance, "Keyframe");
			out.String(Text(instance, "Name"), "instance name in " + name);
			out.String(Text(instance, "Definition"), "instance definition in " + name);
			out.U32(Unsigned(instance, "Layer", 0));
			out.F32(Float(instance, "X", 0.0f));
			out.F32(Float(instance, "Y", 0.0f));
			out.F32(Float(instance, "Rotation", 0.0f));
			out.F32(Float(instance, "ScaleX", 1.0f));
			out.F32(Float(instance, "ScaleY", 1.0f));
			out.U32(Unsigned(instance, "FirstFrame", 0));
			out.U32(Unsigned(instance, "LastFrame", 0));
			for (const char* channel : {"R", "G", "B", "A"})
				out.F32(Float(instance, channel, 1.0f));
			// Any number other than 0 is stored as 1.
			out.U8(Unsigned(instance, "Enabled", 1) != 0 ? 1 : 0);
			out.U16(Writer::Count(keyframes.size(), "keyframes of an instance in " + name));
			for (const pugi::xml_node& keyframe : keyframes)
				WriteKeyframe(out, keyframe);
			++totals.instances;
			// Only the keyframes of instances enter the total; those of shapes, written further
			// down, do not.
			totals.keyframes += keyframes.size();
		}

		for (const pugi::xml_node& label : labels)
		{
			// Labels have no defaults: a missing attribute throws, and so does a frame that does
			// not start with a number, through stoul. Both end up in main's handler.
			const std::string frame = Required(label, "Frame");
			out.U32(static_cast<std::uint32_t>(std::stoul(frame)));
			out.String(Required(label, "Name"), "label name in " + name);
		}

		for (const pugi::xml_node& shape : shapes)
		{
			const std::string shapeName = Text(shape, "Name");
			const std::vector<pugi::xml_node> keyframes = Children(shape, "Keyframe");
			// Without a <Points> element pugixml gives an empty string, so the shape is written
			// with no points.
			const std::vector<float> points = ParsePoints(shape.child_value("Points"), shapeName);
			out.String(shapeName, "shape name in " + name);
			out.U8(Unsigned(shape, "Kind", 0));
			out.U16(Writer::Count(keyframes.size(), "keyframes of shape " + shapeName));
			// Counts single numbers, not pairs: "0 0 48 0 48 24 0 24" is stored as 8.
			out.U16(Writer::Count(points.size(), "points of shape " + shapeName));
			for (const pugi::xml_node& keyframe : keyframes)
				WriteKeyframe(out, keyframe);
			for (float value : points)
				out.F32(value);
		}
	}

	// Writes the records first, into a writer of their own, because the header's totals are known
	// only after every definition has been visited. The header of 26 bytes is then put in front.
	std::string Build(const pugi::xml_node& root)
	{
		Writer body;
		Totals totals;
		const std::vector<pugi::xml_node> definitions = Children(root, "Definition");
		for (const pugi::xml_node& definition : definitions)
			WriteDefinition(body, definition, totals);

		Writer header;
		header.U32(0);  // four bytes the reader skips
		header.U32(Unsigned(root, "HeaderValue1", 0));
		header.U32(Unsigned(root, "HeaderValue2", 0));
		header.U32(Unsigned(root, "FrameRate", 30));
		// The real count is worked out even when the attribute replaces it, so too many
		// definitions throw in either case.
		header.U16(Unsigned(root, "DefinitionCount", Writer::Count(definitions.size(), "definitions")));
		header.U32(Unsigned(root, "InstanceTotal", static_cast<std::uint32_t>(totals.instances)));
		header.U32(Unsigned(root, "KeyframeTotal", static_cast<std::uint32_t>(totals.keyframes)));
		return header.Bytes() + body.Bytes();
	}
}

// Exits with 0 on success, 1 when reading, building or writing fails, and 2 for wrong arguments,
// so that a build script can tell them apart.
int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: %s <input.xml> <output spriteset.dat>\n",
			argc > 0 ? argv[0] : "vek_spriteset_gen");
		return 2;
	}
	const std::string inputPath = argv[1];
	const std::string outputPath = argv[2];
	try
	{
		pugi::xml_document document;
		const pugi::xml_parse_result parsed = document.load_file(inputPath.c_str());
		// A file that cannot be opened is reported here too, since load_file puts it into the same
		// result.
		if (!parsed)
			throw std::runtime_error(std::string("cannot parse: ") + parsed.description() + " at offset " +
				std::to_string(parsed.offset));
		const pugi::xml_node root = document.child("SpriteSet");
		if (!root)
			throw std::runtime_error("no <SpriteSet> element");
		// The whole output is built before the target is opened, so a faulty description leaves an
		// earlier file as it was.
		const std::string bytes = Build(root);

		// Empty for a bare file name, which needs no folder.
		const std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
		if (!folder.empty())
			std::filesystem::create_directories(folder);
		std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
		output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// Closed before the test, because buffered bytes may only reach the disk now and a full
		// disk would show no earlier.
		output.close();
		if (!output)
		{
			// Removes what was written so far, so that a later build step does not take a cut-off
			// file for a finished one.
			std::remove(outputPath.c_str());
			throw std::runtime_error("cannot write " + outputPath);
		}
		return 0;
	}
	catch (const std::exception& error)
	{
		std::fprintf(stderr, "vek_spriteset_gen: %s: %s\n", inputPath.c_str(), error.what());
		return 1;
	}
}
