/*
 * Plays and draws a tree of sprites built from a shared SpriteDefinition. InitRoot allocates one
 * array for the whole tree and BuildChildren hands out slices of it. Update advances a sprite's
 * own timeline, picks its keyframe by the parent's frame, recomputes world matrix and colour, then
 * goes on to the children; the dirty flag carries changes downwards. Drawing and the shape queries
 * read the world state Update left behind, so a change shows only after the next Update. Parents
 * must be updated before their children, whose world state is multiplied onto theirs.
 */
#include "Common/Graphics/Sprite.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ITextureBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	namespace
	{
		// One player serves all sprites. It stays null, and frame events stay silent, until
		// SetSoundPlayer stores one.
		std::shared_ptr<ISoundPlayer>& SoundPlayer()
		{
			static std::shared_ptr<ISoundPlayer> player;
			return player;
		}

		float FrameDurationOf(const SpriteManager* manager)
		{
			const std::uint32_t rate = manager != nullptr && manager->GetSet() ? manager->GetSet()->GetFrameRate() : 0;
			// A set without a frame rate has timelines that never advance.
			return rate > 0 ? 1.0f / static_cast<float>(rate) : 0.0f;
		}

		// Counts by the same test with which BuildChildren skips instances, so childCount matches
		// the slots it fills.
		std::int32_t ResolvedInstanceCount(const SpriteDefinition& definition)
		{
			std::int32_t count = 0;
			for (std::uint32_t i = 0; i < definition.instanceCount; ++i)
				count += definition.instances[i].definition != nullptr ? 1 : 0;
			return count;
		}

		// floor(q) + 0.5 truncated toward zero, as a signed frame number: the
		// floor for q >= 0, and 0 for q in [-1, 0). Values out of range are
		// clamped and NaN gives 0, so that no float converts out of range.
		std::int32_t FrameNumber(double q)
		{
			if (std::isnan(q))
				return 0;
			// For example 2.7 gives 2, -0.5 gives 0 and -1.5 gives -1.
			const double n = std::trunc(std::floor(q) + 0.5);
			if (n >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
				return std::numeric_limits<std::int32_t>::max();
			if (n <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
				return std::numeric_limits<std::int32_t>::min();
			return static_cast<std::int32_t>(n);
		}

		fpMatrix4 KeyframeMatrix(const SpriteKeyframe& keyframe)
		{
			return GenericBatch::RotationScaleTranslation(keyframe.rotation, keyframe.scale, keyframe.offset, 0.0f);
		}

		// Both ends of a keyframe's range are inclusive; where ranges overlap, the first in the
		// list wins.
		const SpriteKeyframe* KeyframeOnFrame(const SpriteShape& shape, std::uint32_t frame)
		{
			for (const SpriteKeyframe& keyframe : shape.keyframes)
			{
				if (keyframe.firstFrame <= frame && frame <= keyframe.lastFrame)
					return &keyframe;
			}
			return nullptr;
		}
	}

	Sprite::~Sprite() = default;

	// The sprite keeps a plain pointer to the definition, so root must outlive it. The shared
	// reference to the manager is held here alone; the children get only the raw pointer.
	void Sprite::InitRoot(const SpriteDefinition& root, std::shared_ptr<SpriteManager> owner)
	{
		definition = &root;
		instance = nullptr;
		// Taken before the move below, which leaves owner empty.
		manager = owner.get();
		managerRef = std::move(owner);
		frameDuration = FrameDurationOf(manager);
		if (root.descendantCount > 0)
		{
			// One block for every sprite below the root. Only the root owns it, so pointers to
			// descendants are valid no longer than the root.
			descendants.reset(new Sprite[static_cast<std::size_t>(root.descendantCount)]);
			children = descendants.get();
		}
		childCount = ResolvedInstanceCount(root);
		// A root has no parent frames, so it keeps this one keyframe.
		keyframes = &SpriteKeyframe::Default();
		keyframeCount = 1;
		BuildChildren(root, manager);
	}

	// Fills this sprite's slots and gives each child its own slice for the sprites below it. With
	// children A and B, where A has 3 descendants and B none, the array holds A, B, then A's
	// three: run starts at 2 and moves to 5. This needs descendantCount to cover the whole
	// subtree, or slices would overlap.
	void Sprite::BuildChildren(const SpriteDefinition& shown, SpriteManager* owner)
	{
		const SpriteSet* set = owner != nullptr ? owner->GetSet().get() : nullptr;
		const float duration = FrameDurationOf(owner);
		Sprite* run = children + childCount;
		std::int32_t index = 0;
		for (std::uint32_t i = 0; i < shown.instanceCount; ++i)
		{
			const SpriteInstance& placed = shown.instances[i];
			if (placed.definition == nullptr)
				continue;
			Sprite& child = children[index++];
			child.parent = this;
			child.frameDuration = duration;
			child.manager = owner;
			if (set != nullptr && !set->GetAtlasTextures().empty())
			{
				// A child whose image is not in the atlas keeps an empty texture: it adds no quad
				// itself, but its children are still drawn.
				const auto found = set->GetAtlasTextures().find(placed.definition->imageName);
				if (found != set->GetAtlasTextures().end())
					child.texture = found->second;
			}
			child.instance = &placed;
			child.definition = placed.definition;
			child.children = placed.definition->descendantCount > 0 ? run : nullptr;
			run += placed.definition->descendantCount;
			child.childCount = ResolvedInstanceCount(*placed.definition);
			child.keyframes = placed.keyframes;
			child.keyframeCount = placed.keyframeCount;
			// Needs instance and definition set above, and must come before the next line, which
			// reads the lastFrame it copies.
			child.ApplyInstance();
			// A timeline lasts as long as its longest direct child: children ending on frames 4
			// and 9 give a last frame of 9.
			lastFrameIndex = std::max(lastFrameIndex, child.lastFrame);
			// Comes last because the recursion reads the child's children and childCount.
			child.BuildChildren(*placed.definition, owner);
		}
	}

	void Sprite::ApplyInstance()
	{
		position = instance->position;
		rotation = instance->rotation;
		scale = instance->scale;
		color = instance->color;
		layerValue = instance->layerValue;
		firstFrame = instance->firstFrame;
		lastFrame = instance->lastFrame;
		z = 0.0f;
		// Negated because AddToBatch uses it as the quad's origin, so the picture ends up shifted
		// by the image offset.
		drawOffset = {-definition->imageOffset.x, -definition->imageOffset.y};
		visible = true;
	}

	const std::string& Sprite::GetName() const { return instance != nullptr ? instance->name : definition->name; }

	Sprite* Sprite::FindChild()
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			if (children[i].IsPresentOn(frame))
				return &children[i];
		}
		return nullptr;
	}

	// Looks through the direct children before going deeper, so a nearer match wins over one
	// inside an earlier sibling. A child absent from the current frame is skipped with everything
	// below it.
	Sprite* Sprite::FindChildOnFrame(const std::string& name)
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			if (children[i].IsPresentOn(frame) && children[i].GetName() == name)
				return &children[i];
		}
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			if (!children[i].IsPresentOn(frame))
				continue;
			if (Sprite* found = children[i].FindChildOnFrame(name))
				return found;
		}
		return nullptr;
	}

	// Searches in the same order as FindChildOnFrame but ignores frames, so it also finds sprites
	// that are not showing now.
	Sprite* Sprite::FindDescendant(const std::string& name)
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			if (children[i].GetName() == name)
				return &children[i];
		}
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			if (Sprite* found = children[i].FindDescendant(name))
				return found;
		}
		return nullptr;
	}

	Sprite* Sprite::FindTexturedDescendant()
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			Sprite& child = children[i];
			if (child.IsPresentOn(frame) && !child.texture.IsEmpty())
				return &child;
			if (Sprite* found = child.FindTexturedDescendant())
				return found;
		}
		return nullptr;
	}

	// Appends without clearing, each child directly followed by its own descendants.
	void Sprite::CollectDescendants(std::vector<Sprite*>& output)
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			output.push_back(&children[i]);
			children[i].CollectDescendants(output);
		}
	}

	// With neither force nor recursive, a sprite that is off any ancestor's current frame is left
	// alone and keeps its dirty flag for later. With force, children are updated even when absent
	// from the current frame.
	void Sprite::Update(float dt, bool force, bool recursive)
	{
		if (!force && !recursive && !IsOnParentFrames())
			return;

		if (playing && frameDuration > 0.0f)
		{
			// A timeline of one frame has nothing to advance: it finishes at once if it should
			// stop at the end, and otherwise stays on frame 0.
			if (lastFrameIndex == 0)
			{
				if (stopAtEnd)
				{
					frame = 0;
					playing = false;
					finished = true;
				}
			}
			else
			{
				const std::uint32_t old = frame;
				time += speed * dt;
				const std::int32_t n = FrameNumber(static_cast<double>(time / frameDuration));
				// Frames run from 0 to lastFrameIndex inclusive, hence the + 1: a last frame of 9
				// at 0.1 seconds each makes a loop of 1 second.
				const float loopLength = (static_cast<float>(lastFrameIndex) + 1.0f) * frameDuration;
				if (n < 0)
				{
					frame = lastFrameIndex;
					time = std::fmod(time, loopLength);
				}
				else
				{
					frame = static_cast<std::uint32_t>(n);
					if (frame > lastFrameIndex)
					{
						if (stopAtEnd)
						{
							frame = lastFrameIndex;
							playing = false;
							finished = true;
						}
						else
						{
							frame = 0;
							// The overshoot is kept so that looping does not drift: in a loop of 1
							// second, a time of 1.05 becomes 0.05.
							time = std::fmod(time, loopLength);
						}
					}
				}
				PlayFrameEvents(old);
			}
		}

		if (parent != nullptr)
		{
			// The world state follows the parent's whether or not a keyframe
			// covers the parent's frame: a child between keyframes still draws.
			dirty = dirty || parent->dirty;
			const std::int32_t found = FindKeyframeIndex();
			if (found >= 0)
			{
				// A new keyframe means a new placement. When none covers the parent's frame, the
				// previous index stays in use.
				dirty = dirty || found != keyframeIndex;
				keyframeIndex = found;
				if (interpolate != 0)
				{
					dirty = true;
					// Blending happens only on the keyframe's last frame, by how far the parent is
					// through it: a parent time of 0.37 at 0.1 seconds per frame gives 0.7. The
					// parent has already advanced its time when it updates its children.
					keyframeFraction = parent->frame == keyframes[found].lastFrame && parent->frameDuration > 0.0f
						? std::fmod(parent->time / parent->frameDuration, 1.0f)
						: 0.0f;
				}
			}
		}

		if (dirty)
			RecomputeWorld();

		if (recursive || dirty)
		{
			for (std::int32_t i = childCount - 1; i >= 0; --i)
			{
				Sprite& child = children[i];
				if (recursive && (force || updateAllChildren || child.IsPresentOn(frame)))
					child.Update(dt, force, recursive);
				else
					child.dirty = child.dirty || dirty;
			}
		}
		// Cleared only after the loop, because the children read this flag through their parent
		// pointer.
		dirty = false;
	}

	// Plays the events after oldFrame up to and including the current frame, so a step from 3 to 5
	// also plays those on the skipped frame 4.
	void Sprite::PlayFrameEvents(std::uint32_t oldFrame)
	{
		const std::shared_ptr<ISoundPlayer>& player = SoundPlayer();
		if (!player)
			return;
		for (const SpriteFrameEvent& event : definition->frameEvents)
		{
			if ((oldFrame < event.frame || oldFrame == 0) && event.frame <= frame)
				player->Play(event.name.c_str(), 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);
		}
	}

	// Puts the keyframe on top of the sprite's own placement: offsets and rotations add, scales
	// and colours multiply. The parent's world matrix and colour must be current.
	void Sprite::RecomputeWorld()
	{
		const SpriteKeyframe k = GetCurrentKeyframe();
		const fpVector2 at{position.x + k.offset.x, position.y + k.offset.y};
		const fpVector2 scaled{scale.x * k.scale.x, scale.y * k.scale.y};
		fpMatrix4 local = GenericBatch::RotationScaleTranslation(rotation + k.rotation, scaled, at, 0.0f);
		MatrixTools::At(local, 14) = z;

		constexpr float ByteToUnit = 1.0f / 255.0f;
		// Keyframe channels are 16 bits wide with 255 standing for 1, so larger values brighten:
		// 510 doubles the channel.
		Color4 localColor{color.r * k.color[0] * ByteToUnit, color.g * k.color[1] * ByteToUnit,
			color.b * k.color[2] * ByteToUnit, color.a * k.color[3] * ByteToUnit};
		if (parent != nullptr)
		{
			worldMatrix = MatrixTools::Multiply(parent->worldMatrix, local);
			worldColor = Color4{localColor.r * parent->worldColor.r, localColor.g * parent->worldColor.g,
				localColor.b * parent->worldColor.b, localColor.a * parent->worldColor.a};
		}
		else
		{
			worldMatrix = local;
			worldColor = localColor;
		}
		// Premultiplied only for drawing; worldColor stays straight because children and shape
		// colours multiply by it.
		packedColor = worldColor.ToPremultipliedColor32();
	}

	void Sprite::Play(std::uint32_t startFrame, bool stopAtTheEnd)
	{
		SetFrame(startFrame);
		playing = true;
		stopAtEnd = stopAtTheEnd;
	}

	// Clamps to the last frame and sets the time to the start of that frame, so frame 3 at 0.1
	// seconds each gives 0.3. Whether the sprite plays is left as it was.
	void Sprite::SetFrame(std::uint32_t newFrame)
	{
		frame = std::min(newFrame, lastFrameIndex);
		keyframeFraction = 0.0f;
		time = frameDuration * static_cast<float>(frame);
	}

	// Marks the sprite dirty so that the next Update refreshes it and its children even though it
	// is stopped.
	void Sprite::GotoFrame(std::uint32_t newFrame)
	{
		SetFrame(newFrame);
		playing = false;
		dirty = true;
	}

	// Rewinds the sprite and everything below it and lets them loop. The finished flag is left
	// alone; ResetTimeline clears it.
	void Sprite::Restart()
	{
		time = 0.0f;
		frame = 0;
		keyframeFraction = 0.0f;
		playing = true;
		stopAtEnd = false;
		RestartChildren();
	}

	void Sprite::RestartChildren()
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			Sprite& child = children[i];
			child.SetFrame(0);
			child.playing = true;
			child.stopAtEnd = false;
			child.RestartChildren();
		}
	}

	// Rewinds the whole subtree but, unlike Restart, does not change whether each sprite plays or
	// stops at its end.
	void Sprite::ResetTimeline()
	{
		time = 0.0f;
		keyframeFraction = 0.0f;
		frame = 0;
		finished = false;
		cueTime = -1.0f;
		for (std::int32_t i = 0; i < childCount; ++i)
			children[i].ResetTimeline();
	}

	// Sets all descendants but not this sprite, whose own blending depends on its parent's
	// timeline.
	void Sprite::SetInterpolation(bool flag)
	{
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			children[i].interpolate = flag ? 1 : 0;
			children[i].SetInterpolation(flag);
		}
	}

	std::int32_t Sprite::FindLabel(mapped_const_string_ref name) const
	{
		const auto found = definition->labelRanges.find(name);
		return found == definition->labelRanges.end() ? -1 : found->second.start;
	}

	// Gives the end of the label's range, where FindLabel gives its start; both give -1 for an
	// unknown name.
	std::int32_t Sprite::FindAnimation(mapped_const_string_ref name) const
	{
		const auto found = definition->labelRanges.find(name);
		return found == definition->labelRanges.end() ? -1 : found->second.end;
	}

	// An unknown label leaves the timeline untouched. When playing, the sprite runs on to its own
	// last frame, not to the end of the label's range.
	bool Sprite::StartLabel(mapped_const_string_ref name, bool play)
	{
		const std::int32_t start = FindLabel(name);
		if (start < 0)
		{
			VEK_LOG_ERROR("Unknown label: " << name << " in sprite " << definition->name << " (" << GetName() << ")");
			return false;
		}
		SetFrame(static_cast<std::uint32_t>(start));
		playing = play;
		stopAtEnd = play;
		return true;
	}

	bool Sprite::GotoLabel(mapped_const_string_ref name) { return StartLabel(name, false); }

	bool Sprite::PlayLabel(mapped_const_string_ref name) { return StartLabel(name, true); }

	// A null player silences the frame events of all sprites.
	void Sprite::SetSoundPlayer(std::shared_ptr<ISoundPlayer> player) { SoundPlayer() = std::move(player); }

	const std::shared_ptr<ISoundPlayer>& Sprite::GetSoundPlayer() { return SoundPlayer(); }

	// A shape counts only if one of its keyframes covers its sprite's current frame; otherwise the
	// search goes on. Own shapes come before those of children, and a null keyframe in the result
	// means nothing was found.
	Sprite::ShapeMatch Sprite::FindShape(const std::function<bool(const SpriteShape&)>& match,
		bool searchChildren) const
	{
		for (const std::unique_ptr<SpriteShape>& candidate : definition->shapes)
		{
			if (!match(*candidate))
				continue;
			if (const SpriteKeyframe* keyframe = KeyframeOnFrame(*candidate, frame))
				return ShapeMatch{this, candidate.get(), keyframe};
		}
		if (!searchChildren)
			return {};
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			if (!children[i].IsPresentOn(frame))
				continue;
			const ShapeMatch found = children[i].FindShape(match, true);
			if (found.keyframe != nullptr)
				return found;
		}
		return {};
	}

	bool Sprite::ShapeColor(const ShapeMatch& found, Color4& output, bool multiplyWorldColor)
	{
		if (found.keyframe == nullptr)
			return false;
		constexpr float ByteToUnit = 1.0f / 255.0f;
		const std::uint16_t* c = found.keyframe->color;
		output = Color4{c[0] * ByteToUnit, c[1] * ByteToUnit, c[2] * ByteToUnit, c[3] * ByteToUnit};
		if (multiplyWorldColor)
		{
			// Uses the sprite that holds the shape, which may be a descendant of the one asked.
			const Color4& world = found.owner->worldColor;
			output = Color4{output.r * world.r, output.g * world.g, output.b * world.b, output.a * world.a};
		}
		return true;
	}

	// Appends to output and leaves it unchanged on failure. A shape without points still gives
	// true.
	bool Sprite::ShapePoints(const ShapeMatch& found, std::vector<fpVector2>& output, bool applyWorld)
	{
		if (found.keyframe == nullptr)
			return false;
		fpMatrix4 matrix = KeyframeMatrix(*found.keyframe);
		if (applyWorld)
			matrix = MatrixTools::Multiply(found.owner->worldMatrix, matrix);
		const std::vector<float>& points = found.shape->points;
		// Points are stored as x, y pairs; a leftover single float is ignored.
		for (std::size_t i = 0; i + 1 < points.size(); i += 2)
		{
			const fpVector3 p = MatrixTools::TransformPoint(matrix, {points[i], points[i + 1], 0.0f});
			output.push_back({p.x, p.y});
		}
		return true;
	}

	namespace
	{
		// Holds the name by reference, so the result must not outlive it; the callers here use it
		// within one expression.
		std::function<bool(const SpriteShape&)> ShapeNamed(const std::string& name)
		{
			return [&name](const SpriteShape& shape) { return shape.name == name; };
		}

		std::function<bool(const SpriteShape&)> ShapeOfKind(std::uint8_t kind)
		{
			return [kind](const SpriteShape& shape) { return shape.kind == kind; };
		}
	}

	bool Sprite::GetShapeColor(const std::string& name, Color4& output, bool searchChildren, bool multiplyWorldColor)
	{
		// An empty name is refused, as it would otherwise match any unnamed shape.
		return !name.empty() && ShapeColor(FindShape(ShapeNamed(name), searchChildren), output, multiplyWorldColor);
	}

	bool Sprite::GetShapeColorByKind(std::uint8_t kind, Color4& output, bool searchChildren, bool multiplyWorldColor)
	{
		return ShapeColor(FindShape(ShapeOfKind(kind), searchChildren), output, multiplyWorldColor);
	}

	bool Sprite::GetShapePoints(const std::string& name, std::vector<fpVector2>& output, bool searchChildren,
		bool applyWorld)
	{
		return !name.empty() && ShapePoints(FindShape(ShapeNamed(name), searchChildren), output, applyWorld);
	}

	bool Sprite::GetShapePointsByKind(std::uint8_t kind, std::vector<fpVector2>& output, bool searchChildren,
		bool applyWorld)
	{
		return ShapePoints(FindShape(ShapeOfKind(kind), searchChildren), output, applyWorld);
	}

	// Replaces the output instead of appending, and looks at this sprite's own shapes only.
	bool Sprite::GetBoundsShapePoints(std::vector<fpVector2>& output)
	{
		output.clear();
		return GetShapePointsByKind(3, output, false, true);
	}

	// The upright box around the transformed points: (2, 5) and (6, 1) give x 2, y 1, width 4 and
	// height 4. Without points it gives a zero rectangle and false.
	bool Sprite::GetShapeBounds(const std::string& name, fpRect& output)
	{
		std::vector<fpVector2> points;
		if (!GetShapePoints(name, points, true, true) || points.empty())
		{
			output = fpRect{0.0f, 0.0f, 0.0f, 0.0f};
			return false;
		}
		fpVector2 low = points.front();
		fpVector2 high = points.front();
		for (const fpVector2& p : points)
		{
			low = {std::min(low.x, p.x), std::min(low.y, p.y)};
			high = {std::max(high.x, p.x), std::max(high.y, p.y)};
		}
		output = fpRect{low.x, low.y, std::fabs(high.x - low.x), std::fabs(high.y - low.y)};
		return true;
	}

	// Adds the sprite before its children. The visible flag is tested by the parent, so it has no
	// effect on the sprite Draw is called on.
	void Sprite::Draw(ITextureBatch& batch)
	{
		if (color.a <= 0.0f)
			return;
		AddToBatch(batch);
		for (std::int32_t i = 0; i < childCount; ++i)
		{
			Sprite& child = children[i];
			if (child.visible && child.color.a > 0.0f && child.IsPresentOn(frame))
				child.Draw(batch);
		}
	}

	void Sprite::DrawSingle(ITextureBatch& batch)
	{
		if (color.a <= 0.0f)
			return;
		// Draw gets here through the ancestors and has tested them on the way; a sprite drawn
		// alone must check them itself.
		if (parent != nullptr && (!IsPresentOn(parent->frame) || !parent->IsVisibleInHierarchy()))
			return;
		AddToBatch(batch);
	}

	// Needs a positive alpha on the sprite and each ancestor, and each to be present on its
	// parent's current frame.
	bool Sprite::IsVisibleInHierarchy() const
	{
		for (const Sprite* sprite = this; sprite != nullptr; sprite = sprite->parent)
		{
			if (sprite->color.a <= 0.0f)
				return false;
			if (sprite->parent != nullptr && !sprite->IsPresentOn(sprite->parent->frame))
				return false;
		}
		return true;
	}

	bool Sprite::IsOnParentFrames() const
	{
		for (const Sprite* sprite = this; sprite->parent != nullptr; sprite = sprite->parent)
		{
			if (!sprite->IsPresentOn(sprite->parent->frame))
				return false;
		}
		return true;
	}

	void Sprite::AddToBatch(ITextureBatch& batch)
	{
		if (texture.IsEmpty())
			return;
		const fpRect& r = texture.region;
		// The crop is given in fractions of the region. With width 64, a crop origin of 0.25 and a
		// crop size of 0.5, the region starts 16 further right and is 32 wide; the origin moves by
		// the same 16, so the remaining part stays in place.
		const fpVector2 origin{drawOffset.x - cropOrigin.x * r.width, drawOffset.y - cropOrigin.y * r.height};
		const fpRect region{r.x + cropOrigin.x * r.width, r.y + cropOrigin.y * r.height, cropSize.x * r.width,
			cropSize.y * r.height};
		batch.DrawTransformed(texture, worldMatrix, region, packedColor, Color32{}, origin,
			snapToPixels ? QuadFlagSnap : 0u);
	}

	std::int32_t Sprite::FindKeyframeIndex() const
	{
		if (parent == nullptr || keyframeCount == 0)
			return -1;
		const std::uint32_t p = parent->frame;
		const auto covers = [&](std::uint32_t i) {
			return keyframes[i].firstFrame <= p && p <= keyframes[i].lastFrame;
		};
		// Starts at the keyframe last used, as playback mostly stays there or moves on, then wraps
		// round: from index 3 of 5 the order is 3, 4, 0, 1, 2.
		const std::uint32_t from = keyframeIndex >= 0 && static_cast<std::uint32_t>(keyframeIndex) < keyframeCount
			? static_cast<std::uint32_t>(keyframeIndex)
			: 0;
		for (std::uint32_t i = from; i < keyframeCount; ++i)
		{
			if (covers(i))
				return static_cast<std::int32_t>(i);
		}
		for (std::uint32_t i = 0; i < from; ++i)
		{
			if (covers(i))
				return static_cast<std::int32_t>(i);
		}
		return -1;
	}

	SpriteKeyframe Sprite::GetCurrentKeyframe() const
	{
		// An instance without keyframes shows its own placement unchanged.
		if (keyframeCount == 0)
			return SpriteKeyframe::Default();
		const std::uint32_t index = static_cast<std::uint32_t>(keyframeIndex);
		// The last keyframe has no successor to blend with, so it is held unchanged.
		if (interpolate != 0 && keyframeFraction != 0.0f && index + 1 < keyframeCount)
			return SpriteKeyframe::Lerp(keyframes[index], keyframes[index + 1], keyframeFraction);
		return keyframes[index];
	}
}
