#pragma once

#include "Common/Graphics/SpriteSet.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class ISoundPlayer;
	class ITextureBatch;
	class SpriteManager;

	// A live, animated instance of a sprite definition: a tree of sprites that
	// mirrors the definition's instances, with a playhead, keyframe-driven local
	// transforms and colours, world transform and colour passed down the tree,
	// frame events that start sound cues, shape queries and drawing.
	//
	// Made by the sprite manager. A root sprite is held through
	// boost::intrusive_ptr (the count is not atomic: sprites live on the main
	// thread) and holds its manager, so the set its records point into outlives
	// it; its descendants are one pooled array below it. Fields are public for
	// the widgets that drive them; after changing one that the world state
	// depends on, set `dirty`.
	class Sprite : public PooledObjectArraysThreadSafe, public PooledObjectThreadSafe
	{
	public:
		Sprite() = default;
		virtual ~Sprite();
		Sprite(const Sprite&) = delete;
		Sprite& operator=(const Sprite&) = delete;

		// Building. InitRoot turns a fresh sprite into the root of a whole tree
		// for the definition.
		void InitRoot(const SpriteDefinition& definition, std::shared_ptr<SpriteManager> manager);
		// Builds the children of the definition's resolved instances into the
		// block `children` points at: the direct children first, then one run
		// per child of its descendant count.
		void BuildChildren(const SpriteDefinition& definition, SpriteManager* owner);
		// The instance's placement, frames and colour.
		void ApplyInstance();

		// The instance name, or the definition name for a root.
		const std::string& GetName() const;
		Sprite& GetChild(std::int32_t index)
		{
			assert(index >= 0 && index < childCount && "index < numChildren");
			return children[index];
		}
		// The first direct child present on the current frame.
		Sprite* FindChild();
		// The direct children present on the current frame by name, then the
		// subtree of each of them in order.
		Sprite* FindChildOnFrame(const std::string& name);
		// The same without the frame test.
		Sprite* FindDescendant(const std::string& name);
		// Depth first: the first child present on its parent's frame that has a
		// texture.
		Sprite* FindTexturedDescendant();
		// Every descendant, depth-first pre-order.
		void CollectDescendants(std::vector<Sprite*>& output);

		// Timeline. Callers pass (dt, false, true) every frame; (0, false, true)
		// recomputes transforms without advancing time.
		void Update(float dt, bool force, bool recursive);
		void Play(std::uint32_t startFrame, bool stopAtTheEnd);
		void SetFrame(std::uint32_t newFrame);
		// Shows the frame (not past the last) and holds it: the timeline stops.
		void GotoFrame(std::uint32_t newFrame);
		void Restart();
		void RestartChildren();
		void ResetTimeline();
		// Sets the interpolation of every descendant, not of the sprite itself.
		void SetInterpolation(bool flag);
		// The start (FindLabel) or end (FindAnimation) of the definition's label
		// range; -1 without it.
		std::int32_t FindLabel(mapped_const_string_ref name) const;
		std::int32_t FindAnimation(mapped_const_string_ref name) const;
		// Stops on the label's first frame (clamped to the timeline); ERROR
		// "Unknown label: …" and false when the definition lacks it.
		bool GotoLabel(mapped_const_string_ref name);
		bool GotoLabel(const char* name) { return GotoLabel(InternString(name)); }
		// Plays the label once from its first frame; the same ERROR.
		bool PlayLabel(mapped_const_string_ref name);
		bool PlayLabel(const char* name) { return PlayLabel(InternString(name)); }

		// The player of every sprite's frame events; none skips them.
		static void SetSoundPlayer(std::shared_ptr<ISoundPlayer> player);
		static const std::shared_ptr<ISoundPlayer>& GetSoundPlayer();

		// Shapes of the sprite's own definition (and of the children present on
		// the current frame when asked), the first whose keyframes cover the
		// owner's frame.
		bool GetShapeColor(const std::string& name, Color4& output, bool searchChildren, bool multiplyWorldColor);
		bool GetShapeColorByKind(std::uint8_t kind, Color4& output, bool searchChildren, bool multiplyWorldColor);
		// Appends the points through the keyframe, and the world matrix when asked.
		bool GetShapePoints(const std::string& name, std::vector<fpVector2>& output, bool searchChildren,
			bool applyWorld);
		bool GetShapePointsByKind(std::uint8_t kind, std::vector<fpVector2>& output, bool searchChildren,
			bool applyWorld);
		// The world points of the sprite's own shape of kind 3.
		bool GetBoundsShapePoints(std::vector<fpVector2>& output);
		// The box of the named shape's world points, children searched; false
		// and (0, 0, 0, 0) without one.
		bool GetShapeBounds(const std::string& name, fpRect& output);

		// Drawing. Draw adds this sprite's quad and its visible children's; a
		// root's own `visible` is its holder's to test.
		void Draw(ITextureBatch& batch);
		// Only this sprite, when it and the way up to the root are visible.
		void DrawSingle(ITextureBatch& batch);
		// Alpha above 0 and present on the parent's frame, all the way up.
		bool IsVisibleInHierarchy() const;
		// Present on the parent's frame, all the way up.
		bool IsOnParentFrames() const;
		void AddToBatch(ITextureBatch& batch);

		// The keyframe covering the parent's frame, searched from the last one
		// found; -1 when none.
		std::int32_t FindKeyframeIndex() const;
		// The current keyframe, blended with the next one when interpolating.
		SpriteKeyframe GetCurrentKeyframe() const;
		// Whether the sprite exists on the parent frame.
		bool IsPresentOn(std::uint32_t parentFrame) const { return firstFrame <= parentFrame && parentFrame <= lastFrame; }

		fpVector2 cropOrigin;  // the part of the texture region drawn, as fractions
		fpVector2 cropSize{1.0f, 1.0f};
		std::uint32_t layerValue = 0;  // from the instance; not read here
		Sprite* parent = nullptr;
		fpVector2 position;
		float z = 0.0f;
		fpVector2 drawOffset;  // the negated image offset; 0 for a root
		fpVector2 scale{1.0f, 1.0f};
		float rotation = 0.0f;
		Color4 color{1.0f, 1.0f, 1.0f, 1.0f};
		// The inclusive range of parent frames on which the sprite is present.
		std::uint32_t firstFrame = 0;
		std::uint32_t lastFrame = 0;
		bool visible = true;
		bool snapToPixels = false;
		bool updateAllChildren = false;
		bool dirty = true;  // the world state must be recomputed
		bool playing = false;
		bool finished = false;
		bool stopAtEnd = false;
		float time = 0.0f;
		float frameDuration = 0.0f;  // 1 / the set's frame rate; 0 for a rate of 0
		std::uint32_t frame = 0;
		std::uint32_t lastFrameIndex = 0;  // the largest lastFrame of the children
		float speed = 1.0f;
		std::int32_t keyframeIndex = 0;
		float keyframeFraction = 0.0f;
		std::uint32_t interpolate = 0;
		float cueTime = -1.0f;  // not read here
		Color4 worldColor;
		Color32 packedColor;
		fpMatrix4 worldMatrix = fpMatrix4::Identity();
		Sprite* children = nullptr;
		std::int32_t childCount = 0;
		const SpriteKeyframe* keyframes = nullptr;
		std::uint32_t keyframeCount = 0;
		// All sprites below a root; empty for the others.
		std::unique_ptr<Sprite[]> descendants;
		std::shared_ptr<SpriteManager> managerRef;  // roots only
		SpriteManager* manager = nullptr;
		const SpriteInstance* instance = nullptr;  // none for a root
		const SpriteDefinition* definition = nullptr;
		Texture texture;  // empty when the image is not in the set's textures
		std::int32_t refCount = 0;

	private:
		friend void intrusive_ptr_add_ref(Sprite* sprite) { ++sprite->refCount; }
		friend void intrusive_ptr_release(Sprite* sprite)
		{
			if (--sprite->refCount < 1)
				delete sprite;
		}

		void RecomputeWorld();
		void PlayFrameEvents(std::uint32_t oldFrame);
		bool StartLabel(mapped_const_string_ref name, bool play);
		// The first shape that matches and has a keyframe on its owner's frame.
		struct ShapeMatch
		{
			const Sprite* owner = nullptr;
			const SpriteShape* shape = nullptr;
			const SpriteKeyframe* keyframe = nullptr;
		};
		ShapeMatch FindShape(const std::function<bool(const SpriteShape&)>& match, bool searchChildren) const;
		static bool ShapeColor(const ShapeMatch& found, Color4& output, bool multiplyWorldColor);
		static bool ShapePoints(const ShapeMatch& found, std::vector<fpVector2>& output, bool applyWorld);
	};
}
