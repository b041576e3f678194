#pragma once

#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix34.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Common/Shared/Vector3.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	class ITextureBatch;

	// One rigid character placed in the world: a definition's bones posed by
	// its animation player, turned into world matrices, its parts drawn as
	// textured quads, and other characters carried on its bones. Game code may
	// override single bones, replace part textures and hide parts. A character
	// made without a definition has no bones, parts or player of its own
	// (its bounds are (x, y, 0, 0)). Main thread only; Update, Draw and
	// GetBounds allocate nothing, and what a definition sizes (the player,
	// bones, matrices) comes from the object pools, so that characters made
	// and dropped in play reuse the storage of earlier ones.
	class RigidCharacter
	{
	public:
		// The draw part index of attachments drawn after all parts.
		static constexpr uint32_t AfterAllParts = 0xFFFFFFFFu;
		// The bit of GetBounds' mask that measures the character's own parts.
		static constexpr uint32_t OwnParts = 0x80000000u;

		struct Bone
		{
			// The definition's interned name: a character made in play
			// copies no text, however long its bones' names are.
			mapped_const_string_ref name;
			// Added to the bone's local translation in Update.
			fpVector2 offset;
			// World position after the last update.
			fpVector2 position;
		};

		struct Particle
		{
			std::string name;
			// Multiplied into the effect's particles.
			Color4 colour{1.0f, 1.0f, 1.0f, 1.0f};
		};

		struct Attachment
		{
			std::string name;
			uint32_t bone = 0;
			// Selects the attachment for GetBounds; non-zero also lets
			// GetBoneTransform search the child.
			uint32_t flagMask = 0;
			// Drawn before this part, or after all parts.
			uint32_t drawPart = AfterAllParts;
			// Neither drawn nor measured, but updated.
			bool hidden = false;
			std::shared_ptr<RigidCharacter> child;
		};

		RigidCharacter();
		explicit RigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition);
		virtual ~RigidCharacter();
		RigidCharacter(const RigidCharacter&) = delete;
		RigidCharacter& operator=(const RigidCharacter&) = delete;

		// Advances the animation and recomputes every matrix, then updates the
		// attachments on their bones. parent, when given, goes before the
		// character's own placement.
		void Update(float dt, const fpMatrix34* parent = nullptr);
		// The parts in order (or the current frame sprite) with the
		// attachments among them, coloured by colour times tint.
		void Draw(ITextureBatch& batch, const Color4& tint = Color4::White()) const;
		// Bit 31 (OwnParts) measures the visible parts; the other bits the
		// attachments whose flag mask shares one. (x, y, 0, 0) when nothing is.
		fpRect GetBounds(uint32_t mask) const;

		// An unknown part logs WARNING "Character <name> is missing part <part>".
		void SetPartTexture(std::string_view part, const Texture& texture);
		// Every part shows the definition's texture again.
		void ClearPartTextures() { partTextures_.clear(); }
		// The replacement, or the definition's texture of the part.
		const Texture& GetPartTexture(uint32_t part) const;
		// An extra local transform of the bone; an unknown bone logs WARNING
		// "Character <name> is missing bone <bone>" and gives null.
		fpMatrix34* SetBoneTransform(std::string_view bone, const fpMatrix34& transform);
		void ClearBoneTransform(std::string_view bone);
		// The bone's world matrix, searched in the attachments with a flag mask
		// when the character has no such bone.
		bool GetBoneTransform(std::string_view bone, fpMatrix34& transform) const;

		// Carries the child on the bone (the root when the bone name is empty),
		// drawn before the part (after all parts when the name is empty or
		// unknown); replaces an attachment of that name. An unknown bone does
		// nothing.
		void Attach(std::string_view name, std::string_view bone, std::shared_ptr<RigidCharacter> child,
			std::string_view part = {});
		// Removes every attachment of that name.
		void RemoveAttachment(std::string_view name);
		// Null when nothing of that name is attached.
		const Attachment* FindAttachment(std::string_view name) const;

		// The bone of that name; a missing one logs WARNING
		// "Character <name> is missing bone <bone>" and gives null.
		Bone* FindBone(std::string_view bone);
		// The bone's world position; false when the character has no such bone.
		bool FindBonePosition(std::string_view bone, fpVector2& position) const;
		// Null when the character has no effect of that name.
		Particle* FindParticle(std::string_view particle);

		const std::shared_ptr<const RigidCharacterDefinition>& GetDefinition() const { return definition_; }
		const PooledVector<fpMatrix34>& GetBoneMatrices() const { return boneMatrices_; }
		const PooledVector<fpMatrix34>& GetPartMatrices() const { return partMatrices_; }
		// The placement as a matrix: translation, rotation, scale.
		fpMatrix34 GetCharacterMatrix() const;

		Color4 colour = Color4::White();
		// Null while the character has no definition.
		std::shared_ptr<CharacterAnimation> animation;
		// Tells subclasses apart without run-time type information.
		uint32_t typeTag = 0;
		// The definition's name, for messages.
		mapped_const_string_ref name;
		// z is the drawing depth.
		fpVector3 position;
		// A negative x mirrors the character.
		fpVector2 scale{1.0f, 1.0f};
		// Radians, counter-clockwise for y up.
		float angle = 0.0f;
		// Indexes into the visibility bits (parts, then locators) that stay
		// hidden whatever the animation says.
		std::vector<uint32_t> forcedHidden;
		// One per definition bone.
		PooledVector<Bone> bones;
		// Found by name (FindParticle); the owner of the character's
		// particle effects fills the list.
		std::vector<Particle> particles;
		// Sorted by draw part index, equal ones in the order attached.
		std::vector<Attachment> attachments;

	private:
		void DrawAttachment(const Attachment& attachment, ITextureBatch& batch, const Color4& colour) const;

		std::shared_ptr<const RigidCharacterDefinition> definition_;
		PooledVector<fpMatrix34> boneMatrices_;
		PooledVector<fpMatrix34> partMatrices_;
		std::vector<Texture> partTextures_;
		std::map<uint32_t, fpMatrix34> boneTransforms_;
	};
}
