/*
 * Reads a folder's binary sprite set into three flat arrays (definitions, instances, keyframes)
 * and links them into a graph of definitions that show other definitions. Load runs Parse, which
 * fills the arrays and points each definition and instance at its run of records, and then
 * Initialize, which resolves definition names and counts subtrees. The links are raw pointers into
 * the arrays, so nothing may grow or reorder these after Parse. A file that ends early keeps the
 * records read before the cut, while the fields after it stay at their defaults.
 */
#include "Common/Graphics/SpriteSet.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/SharedByteArray.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek
{
	namespace
	{
		constexpr const char* BottomScreenLabel = "bottom_screen";
		constexpr std::string_view SoundLabelPrefix = "sound:";

		// The reserve for a total the header gives: never more records than the
		// bytes left could hold, so that a damaged header cannot reserve memory
		// the file does not back.
		std::size_t CappedReserve(std::uint64_t total, std::size_t bytesLeft, std::size_t recordMinimum)
		{
			// With 300 bytes left and a record minimum of 30, a total of 1000 reserves room for
			// 10. The minimum must not be 0.
			return static_cast<std::size_t>(std::min<std::uint64_t>(total, bytesLeft / recordMinimum));
		}
	}

	// The cursor over the file's bytes. Every read checks that its bytes are
	// there; a read that runs past the end sets the failed flag and reads
	// nothing, and every read after it does nothing. Values are little-endian.
	class SpriteSet::Reader
	{
	public:
		// Null data counts as zero bytes, so the first read fails instead of touching the pointer.
		Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

		bool Failed() const { return failed_; }
		// Ends the reading, as a damaged record does.
		void Stop() { failed_ = true; }
		// Cannot wrap below zero, as the position only moves after Take has found the bytes
		// present.
		std::size_t Left() const { return size_ - position_; }

		void Skip(std::size_t count)
		{
			if (Take(count))
				position_ += count;
		}

		void U8(std::uint8_t& value)
		{
			if (Take(1))
				value = data_[position_++];
		}
		void U16(std::uint16_t& value)
		{
			if (!Take(2))
				return;
			// The low byte comes first: 0x34 0x12 reads as 0x1234.
			value = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
			position_ += 2;
		}
		void U32(std::uint32_t& value)
		{
			if (!Take(4))
				return;
			value = static_cast<std::uint32_t>(data_[position_]) | (static_cast<std::uint32_t>(data_[position_ + 1]) << 8) |
				(static_cast<std::uint32_t>(data_[position_ + 2]) << 16) |
				(static_cast<std::uint32_t>(data_[position_ + 3]) << 24);
			position_ += 4;
		}
		void F32(float& value)
		{
			// Tested here as well as in U32: without it a failed read would copy the zero bits
			// over the value and lose the caller's default.
			if (!Take(4))
				return;
			std::uint32_t bits = 0;
			U32(bits);
			std::memcpy(&value, &bits, sizeof value);
		}
		// A u16 byte count and the characters. When only the count is there the
		// string has that length, every character zero.
		void String(std::string& value)
		{
			std::uint16_t length = 0;
			// A reader that has failed already, or fails on the count, leaves the string as it
			// was.
			if (failed_)
				return;
			U16(length);
			if (failed_)
				return;
			if (!Take(length))
			{
				value.assign(length, '\0');
				return;
			}
			value.assign(reinterpret_cast<const char*>(data_ + position_), length);
			position_ += length;
		}

		// Takes 33 bytes: 4 for the frame range, 20 for the five floats, 8 for the colour and 1
		// skipped. The caps on keyframe counts divide by KeyframeRecordSize, so a change to the
		// layout must be made there too.
		void Keyframe(SpriteKeyframe& keyframe)
		{
			U16(keyframe.firstFrame);
			U16(keyframe.lastFrame);
			F32(keyframe.offset.x);
			F32(keyframe.offset.y);
			F32(keyframe.scale.x);
			F32(keyframe.scale.y);
			F32(keyframe.rotation);
			for (std::uint16_t& channel : keyframe.color)
				U16(channel);
			Skip(1);
		}

	private:
		bool Take(std::size_t count)
		{
			// Compares with the bytes left rather than adding to the position, so that a huge
			// count cannot overflow the sum.
			if (failed_ || Left() < count)
			{
				failed_ = true;
				return false;
			}
			return true;
		}

		const std::uint8_t* data_;
		std::size_t size_;
		std::size_t position_ = 0;
		bool failed_ = false;
	};

	const SpriteKeyframe& SpriteKeyframe::Default()
	{
		static const SpriteKeyframe keyframe;
		return keyframe;
	}

	// The result keeps the frame range of a. Offset, scale and angle follow t even outside 0 to 1,
	// while the colour weight is clamped.
	SpriteKeyframe SpriteKeyframe::Lerp(const SpriteKeyframe& a, const SpriteKeyframe& b, float t)
	{
		constexpr float Pi = 3.1415927f;
		constexpr float TwoPi = 6.2831855f;

		SpriteKeyframe result = a;
		result.offset = {a.offset.x + (b.offset.x - a.offset.x) * t, a.offset.y + (b.offset.y - a.offset.y) * t};
		result.scale = {a.scale.x + (b.scale.x - a.scale.x) * t, a.scale.y + (b.scale.y - a.scale.y) * t};

		// A mirrored keyframe flips the sprite over; blending the angle through
		// the flip would spin it, so the angle jumps with the flip.
		if ((a.scale.x > 0.0f) != (b.scale.x > 0.0f) || (a.scale.y > 0.0f) != (b.scale.y > 0.0f))
			result.rotation = b.rotation;
		else
		{
			// Takes the short way round. From 3.0 to -3.0 the difference is -6.0, below -Pi, so
			// the angle moves by 6.283 - 6.0 = 0.283 upwards through Pi instead of back through 0.
			// One turn at most is corrected.
			const float d = b.rotation - a.rotation;
			if (d < -Pi)
				result.rotation = a.rotation + (TwoPi + d) * t;
			else if (d > Pi)
				result.rotation = a.rotation - (TwoPi - d) * t;
			else
				result.rotation = a.rotation + d * t;
		}

		// The negated test also turns a NaN into 0; converting a NaN or a value out of range to an
		// integer would be undefined.
		float scaled = t * 65535.0f;
		if (!(scaled > 0.0f))
			scaled = 0.0f;
		if (scaled > 65535.0f)
			scaled = 65535.0f;
		const std::uint32_t w = static_cast<std::uint32_t>(scaled);
		// The weights sum to 65535, so the largest sum is 65535 * 65535 = 4294836225, which still
		// fits 32 unsigned bits. With t = 0.5 the weight is 32767, and a channel going from 0 to
		// 65535 gives 32767.
		for (int i = 0; i < 4; ++i)
			result.color[i] = static_cast<std::uint16_t>((b.color[i] * w + a.color[i] * (65535u - w)) / 65535u);
		return result;
	}

	std::shared_ptr<SpriteSet> SpriteSet::Load(const std::string& folder, TextureHandler* textures)
	{
		auto set = std::make_shared<SpriteSet>();
		const std::string path = JoinPath(const_string_range(folder), const_string_range("spriteset.dat"));
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, true);
		// A size of 0 or below is parsed as an empty file: the set then has no definitions, and
		// every lookup fails.
		set->Parse(bytes.get(), size > 0 ? static_cast<std::size_t>(size) : 0, path);
		if (textures != nullptr)
			set->atlasTextures_ =
				textures->LoadTextureList(JoinPath(const_string_range(folder), const_string_range("atlas.lst")));
		set->Initialize();
		return set;
	}

	bool SpriteSet::Exists(const std::string& folder)
	{
		return FileHandler::FileExists(FileHandler::RootPath::Bundle,
			JoinPath(const_string_range(folder), const_string_range("spriteset.dat")));
	}

	void SpriteSet::Parse(const std::uint8_t* data, std::size_t size, const std::string& path)
	{
		path_ = path;
		Reader reader(data, size);
		// The header is 26 bytes, and its totals are needed before the first definition, as they
		// limit what ReadDefinition accepts.
		reader.Skip(4);
		reader.U32(headerValue1_);
		reader.U32(headerValue2_);
		reader.U32(frameRate_);
		std::uint16_t definitionCount = 0;
		reader.U16(definitionCount);
		reader.U32(instanceTotal_);
		reader.U32(keyframeTotal_);

		definitions_.reserve(CappedReserve(definitionCount, reader.Left(), DefinitionRecordMinimum));
		instances_.reserve(CappedReserve(instanceTotal_, reader.Left(), InstanceRecordMinimum));
		keyframes_.reserve(CappedReserve(keyframeTotal_, reader.Left(), KeyframeRecordSize));

		// Runs are kept as indexes while the arrays may still grow, and become
		// pointers once they no longer move.
		std::vector<std::size_t> instanceStarts;
		// One start per instance, parallel to instances_, as instanceStarts is to definitions_.
		// Definitions with 2 and 3 instances have the instance starts 0 and 2.
		std::vector<std::size_t> keyframeStarts;
		for (std::uint32_t i = 0; i < definitionCount && !reader.Failed(); ++i)
		{
			definitions_.emplace_back();
			ReadDefinition(reader, definitions_.back(), instanceStarts, keyframeStarts);
		}

		for (std::size_t i = 0; i < definitions_.size(); ++i)
			definitions_[i].instances = instances_.data() + instanceStarts[i];
		for (std::size_t i = 0; i < instances_.size(); ++i)
			instances_[i].keyframes = keyframes_.data() + keyframeStarts[i];

		// A whole file that holds fewer records than its header counts was
		// written wrongly; a cut file cannot tell and stays silent.
		if (!reader.Failed() && (instances_.size() != instanceTotal_ || keyframes_.size() != keyframeTotal_))
		{
			VEK_LOG_ERROR("Damaged sprite set " << path_ << ": the header counts " << instanceTotal_ << " instances and "
				<< keyframeTotal_ << " keyframes, the file holds " << instances_.size() << " and "
				<< keyframes_.size());
		}
	}

	// Reads one definition in file order: fixed fields, instances with their keyframes, labels,
	// shapes. The reads are mostly left unchecked, as a failed one changes nothing and the counts
	// start at 0, which keeps the loops from running.
	void SpriteSet::ReadDefinition(Reader& reader, SpriteDefinition& definition, std::vector<std::size_t>& instanceStarts,
		std::vector<std::size_t>& keyframeStarts)
	{
		reader.U32(definition.id);
		reader.String(definition.name);
		reader.String(definition.imageName);
		reader.F32(definition.imageOffset.x);
		reader.F32(definition.imageOffset.y);
		reader.U32(definition.frameCount);
		reader.U32(definition.extra1);
		reader.U32(definition.extra2);
		reader.U32(definition.extra3);
		std::uint16_t instanceCount = 0;
		std::uint16_t labelCount = 0;
		std::uint16_t shapeCount = 0;
		reader.U16(instanceCount);
		reader.U16(labelCount);
		reader.U16(shapeCount);

		// Instances, each with its keyframes. More records than the header's
		// totals would outgrow the arrays the runs point into.
		instanceStarts.push_back(instances_.size());
		// Each run is tested before it is added, so the stored number never passes the total and
		// the subtraction cannot wrap. With a total of 10 and 8 stored, a count of 3 is refused.
		if (instanceCount > instanceTotal_ - instances_.size())
		{
			VEK_LOG_ERROR("Damaged sprite set " << path_ << ": more instances than the header's total of "
				<< instanceTotal_ << ", in definition " << definition.name);
			reader.Stop();
			return;
		}
		// A count the bytes left cannot hold belongs to a cut file: only the
		// records the cut may have started get their place.
		instanceCount = static_cast<std::uint16_t>(
			std::min<std::size_t>(instanceCount, reader.Left() / InstanceRecordMinimum + 1));
		const std::size_t firstInstance = instances_.size();
		instances_.resize(firstInstance + instanceCount);
		// Parse looks up a start for every instance, also for those the reader never reaches after
		// a cut, so all new ones get a valid index now.
		keyframeStarts.resize(instances_.size(), keyframes_.size());
		definition.instanceCount = instanceCount;
		for (std::size_t i = firstInstance; i < firstInstance + instanceCount && !reader.Failed(); ++i)
		{
			// The reference stays good through the loop, as only keyframes_ grows inside it.
			SpriteInstance& instance = instances_[i];
			reader.String(instance.name);
			reader.String(instance.definitionName);
			reader.U32(instance.layerValue);
			reader.F32(instance.position.x);
			reader.F32(instance.position.y);
			reader.F32(instance.rotation);
			reader.F32(instance.scale.x);
			reader.F32(instance.scale.y);
			reader.U32(instance.firstFrame);
			reader.U32(instance.lastFrame);
			reader.F32(instance.color.r);
			reader.F32(instance.color.g);
			reader.F32(instance.color.b);
			reader.F32(instance.color.a);
			// Starts at 1, so an instance cut off before this byte counts as enabled.
			std::uint8_t enabled = 1;
			reader.U8(enabled);
			instance.enabled = enabled != 0;
			std::uint16_t keyframeCount = 0;
			reader.U16(keyframeCount);

			// Replaces the start set on resizing, which is out of date once an earlier instance of
			// this definition has added keyframes.
			keyframeStarts[i] = keyframes_.size();
			if (keyframeCount > keyframeTotal_ - keyframes_.size())
			{
				VEK_LOG_ERROR("Damaged sprite set " << path_ << ": more keyframes than the header's total of "
					<< keyframeTotal_ << ", in instance " << instance.name);
				reader.Stop();
				return;
			}
			// The same cap as for instances: with 70 bytes left and 33-byte records, a count of
			// 500 becomes 70 / 33 + 1 = 3, the last one cut short.
			keyframeCount = static_cast<std::uint16_t>(
				std::min<std::size_t>(keyframeCount, reader.Left() / KeyframeRecordSize + 1));
			const std::size_t firstKeyframe = keyframes_.size();
			keyframes_.resize(firstKeyframe + keyframeCount);
			instance.keyframeCount = keyframeCount;
			for (std::size_t k = firstKeyframe; k < keyframes_.size() && !reader.Failed(); ++k)
				reader.Keyframe(keyframes_[k]);
		}

		// Labels. "bottom_screen" has no frames of its own: it is entered after
		// the ranges, so that it never ends the range before it.
		bool bottomScreen = false;
		for (std::uint32_t i = 0; i < labelCount && !reader.Failed(); ++i)
		{
			std::uint32_t frame = 0;
			std::string name;
			reader.U32(frame);
			reader.String(name);
			// A name that was cut may be a run of zero characters; leaving here keeps it out of
			// the tables.
			if (reader.Failed())
				break;
			if (name == BottomScreenLabel)
			{
				bottomScreen = true;
				continue;
			}
			const mapped_const_string_ref interned = InternStdString(name);
			// A frame holds one label. When two share a frame the later one in the file replaces
			// the earlier, which then gets no range either, unless its name is also on another
			// frame.
			const auto [entry, inserted] = definition.labelsByFrame.emplace(frame, interned);
			if (!inserted)
			{
				VEK_LOG_ERROR("Duplicate key for label: " << name);
				entry->second = interned;
			}
		}

		// Each range runs up to the frame before the next label, so this relies on the map being
		// ordered by frame. Labels at 0 and 10 in a timeline of 30 frames get 0 to 9 and 10 to 29.
		// A name used on several frames keeps the range of the last one.
		for (auto it = definition.labelsByFrame.begin(); it != definition.labelsByFrame.end(); ++it)
		{
			const auto next = std::next(it);
			const std::int64_t end = next != definition.labelsByFrame.end() ? std::int64_t{next->first} - 1
																			  : std::int64_t{definition.frameCount} - 1;
			definition.labelRanges[it->second] =
				SpriteLabelRange{static_cast<std::int32_t>(it->first), static_cast<std::int32_t>(end)};
		}
		if (bottomScreen)
		{
			const mapped_const_string_ref name = InternString(BottomScreenLabel);
			// The largest possible frame number as the key keeps it behind the real labels. Its
			// range of -1 to -1 names no frame, yet HasLabel still finds it.
			definition.labelsByFrame[0xFFFFFFFFu] = name;
			definition.labelRanges[name] = SpriteLabelRange{-1, -1};
		}

		// A label "sound:click" on frame 5 becomes an event with the cue "click" on frame 5. It
		// also stays a label, so it ends the range of the label before it. Events come out in
		// frame order.
		for (const auto& [frame, name] : definition.labelsByFrame)
		{
			const std::string_view text(name.c_str());
			if (text.substr(0, SoundLabelPrefix.size()) == SoundLabelPrefix)
			{
				const std::string cue(text.substr(SoundLabelPrefix.size()));
				definition.frameEvents.push_back(SpriteFrameEvent{frame, InternStdString(cue)});
			}
		}

		// Shapes.
		definition.shapes.reserve(std::min<std::size_t>(shapeCount, reader.Left()));
		for (std::uint32_t i = 0; i < shapeCount && !reader.Failed(); ++i)
		{
			definition.shapes.push_back(std::make_unique<SpriteShape>());
			SpriteShape& shape = *definition.shapes.back();
			reader.String(shape.name);
			std::uint16_t keyframeCount = 0;
			std::uint16_t pointValueCount = 0;
			reader.U8(shape.kind);
			reader.U16(keyframeCount);
			reader.U16(pointValueCount);
			// The shape is already in the list at this point; one cut here stays there without
			// keyframes or points.
			if (reader.Failed())
				break;
			shape.keyframes.resize(std::min<std::size_t>(keyframeCount, reader.Left() / KeyframeRecordSize + 1));
			for (SpriteKeyframe& keyframe : shape.keyframes)
			{
				if (reader.Failed())
					break;
				reader.Keyframe(keyframe);
			}
			if (reader.Failed())
				break;
			if (pointValueCount < 2)
				VEK_LOG_FATAL("Not enough SpriteShape data");
			// Points are read whole or not at all: 6 values need 24 bytes, and with 20 left the
			// shape keeps its keyframes but gets no points.
			if (reader.Left() < std::size_t{pointValueCount} * 4)
			{
				reader.Stop();
				break;
			}
			shape.points.resize(pointValueCount);
			for (float& value : shape.points)
				reader.F32(value);
		}
	}

	// Names must be resolved for all definitions before the counting, which follows the resolved
	// pointers.
	void SpriteSet::Initialize()
	{
		definitionsByName_.clear();
		// The keys are views of the names inside definitions_, so those strings must not change or
		// move while the map is in use. Of two definitions with the same name, the first is kept.
		for (SpriteDefinition& definition : definitions_)
			definitionsByName_.emplace(std::string_view(definition.name), &definition);

		root_ = SpriteInstance();
		root_.name = "_root";
		root_.definitionName = "_root";
		root_.definition = FindDefinition("_root");

		for (SpriteDefinition& definition : definitions_)
		{
			for (std::uint32_t i = 0; i < definition.instanceCount; ++i)
			{
				SpriteInstance& instance = definition.instances[i];
				// An instance whose definition is not found stays in its run with a null pointer,
				// which the counting skips.
				instance.definition = FindDefinition(instance.definitionName);
				if (instance.definition == nullptr)
				{
					VEK_LOG_ERROR("Error when initializing SpriteSet, definition " << instance.definitionName
						<< " not found. Referenced by " << instance.name);
				}
			}
		}
		CountDescendants();
	}

	const SpriteDefinition* SpriteSet::FindDefinition(std::string_view name) const
	{
		const auto found = definitionsByName_.find(name);
		return found == definitionsByName_.end() ? nullptr : found->second;
	}

	// Sets each definition's descendant count and breaks links that would make a tree endless or
	// too large, so that what remains can be expanded without a cycle.
	void SpriteSet::CountDescendants()
	{
		// Depth first without recursion, as the file decides how deep it goes.
		// A definition is open while its subtree is being counted: meeting it
		// again on the way down means it contains itself.
		enum : std::uint8_t { Unvisited, Open, Done };
		const std::size_t count = definitions_.size();
		std::vector<std::uint8_t> state(count, Unvisited);
		std::vector<std::int32_t> depth(count, 0);
		// Only for pointers into definitions_; callers test for null first.
		const auto indexOf = [this](const SpriteDefinition* definition) {
			return static_cast<std::size_t>(definition - definitions_.data());
		};

		struct Step
		{
			// An open definition and the instance to look at next, which is where the walk resumes
			// once a child is done.
			std::size_t definition;
			std::uint32_t nextInstance;
		};
		std::vector<Step> stack;
		// Every definition serves as a start, since a sprite can be made from any of them and not
		// just from "_root".
		for (std::size_t start = 0; start < count; ++start)
		{
			if (state[start] != Unvisited)
				continue;
			state[start] = Open;
			stack.push_back({start, 0});
			while (!stack.empty())
			{
				const std::size_t index = stack.back().definition;
				SpriteDefinition& definition = definitions_[index];
				if (stack.back().nextInstance < definition.instanceCount)
				{
					// The index advances before a child is pushed: pushing may move the stack, and
					// on return the same instance must not be visited again.
					SpriteInstance& instance = definition.instances[stack.back().nextInstance++];
					if (instance.definition == nullptr)
						continue;
					const std::size_t child = indexOf(instance.definition);
					if (state[child] == Open)
					{
						VEK_LOG_ERROR("Error when initializing SpriteSet, definition " << instance.definitionName
							<< " contains itself. Referenced by " << instance.name);
						// Only the link that closes the loop is cut. If A shows B and B shows A,
						// starting from A drops the instance in B, and A still shows B.
						instance.definition = nullptr;
					}
					else if (state[child] == Unvisited)
					{
						state[child] = Open;
						stack.push_back({child, 0});
					}
					continue;
				}

				// Reached once all instances have been walked, so each definition still linked
				// here is done and its count is final. A definition showing a leaf twice has 2
				// descendants and 1 level; one showing that definition twice has 2 * (1 + 2) = 6
				// and 2 levels. The 64-bit sum leaves room to add up before the limit is tested.
				std::int64_t descendants = 0;
				std::int32_t levels = 0;
				for (std::uint32_t i = 0; i < definition.instanceCount; ++i)
				{
					const SpriteDefinition* shown = definition.instances[i].definition;
					if (shown == nullptr)
						continue;
					descendants += 1 + shown->descendantCount;
					levels = std::max(levels, depth[indexOf(shown)] + 1);
				}
				if (descendants > MaxDescendants || levels > MaxTreeDepth)
				{
					VEK_LOG_ERROR("Error when initializing SpriteSet, definition "
						<< definition.name << " is too large (" << descendants << " sprites, " << levels
						<< " levels); its instances are skipped");
					// All links go, not just the surplus ones, and the definition then counts as a
					// leaf, so those that show it add just 1 for each instance.
					for (std::uint32_t i = 0; i < definition.instanceCount; ++i)
						definition.instances[i].definition = nullptr;
					descendants = 0;
					levels = 0;
				}
				definition.descendantCount = static_cast<std::int32_t>(descendants);
				depth[index] = levels;
				state[index] = Done;
				stack.pop_back();
			}
		}
	}
}
