/*
 * Poses a character's bones, draws it and measures it. Update advances the player, chains the bone
 * poses from the root down and derives the part matrices from the bones. Draw and GetBounds read
 * those matrices and the player's visibility bits without changing them, so the parts of a moved
 * character follow only after the next Update. In those bits true means hidden. Attached
 * characters are updated, drawn and measured recursively through the same calls. Bone offsets and
 * transforms, replaced textures and forced hiding are kept per character and leave the shared
 * definition untouched.
 */
#include "Common/Graphics/RigidCharacter.h"

#include "Common/Graphics/ITextureBatch.h"
#include "Common/Shared/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	namespace
	{
		fpMatrix34 FromPose(const RigidCharacterDefinition::Matrix& pose)
		{
			return fpMatrix34::From2D(pose[0], pose[1], pose[2], pose[3], pose[4], pose[5]);
		}

		// m · FromPose(pose), moved by (dx, dy) in m's frame. A pose has no
		// depth (its Z axis is (0, 0, 1), its axes and translation no z), so
		// the product needs its six numbers only: the full product spent two
		// thirds of its work on those zeros, for every bone and part of every
		// update.
		fpMatrix34 TimesPose(const fpMatrix34& m, const RigidCharacterDefinition::Matrix& pose, float dx = 0.0f,
			float dy = 0.0f)
		{
			fpMatrix34 result;
			// Example: with m unrotated at (10, 5), a pose translation of (3, 4) and dx = 1 give
			// tx = 4 and a result at (14, 9).
			const float tx = pose[4] + dx;
			const float ty = pose[5] + dy;
			for (int i = 0; i < 3; ++i)
			{
				result.x[i] = m.x[i] * pose[0] + m.y[i] * pose[1];
				result.y[i] = m.x[i] * pose[2] + m.y[i] * pose[3];
				result.z[i] = m.z[i];
				result.t[i] = m.x[i] * tx + m.y[i] * ty + m.t[i];
			}
			return result;
		}

		// A rectangle grown box by box; empty until the first.
		struct Extent
		{
			// The limits start inside out, so the first box replaces them wherever it lies; any
			// tells an unused extent from a measured one.
			float minX = std::numeric_limits<float>::max();
			float minY = std::numeric_limits<float>::max();
			float maxX = -std::numeric_limits<float>::max();
			float maxY = -std::numeric_limits<float>::max();
			bool any = false;

			void Join(float x0, float y0, float x1, float y1)
			{
				minX = std::min(minX, x0);
				minY = std::min(minY, y0);
				maxX = std::max(maxX, x1);
				maxY = std::max(maxY, y1);
				any = true;
			}
			void Join(const fpRect& rect) { Join(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height); }

			// The box of half extents (hw, hh) through the matrix's axes, centred on
			// (cx, cy).
			void JoinBox(const fpMatrix34& m, float cx, float cy, float hw, float hh)
			{
				// Absolute values keep a mirrored axis from shrinking the box. Example: after a
				// quarter turn the axes are (0, 1) and (-1, 0), so half extents (20, 10) give ex =
				// 10 and ey = 20.
				const float ex = std::fabs(m.x[0]) * hw + std::fabs(m.y[0]) * hh;
				const float ey = std::fabs(m.x[1]) * hw + std::fabs(m.y[1]) * hh;
				Join(cx - ex, cy - ey, cx + ex, cy + ey);
			}
		};
	}

	RigidCharacter::RigidCharacter() = default;

	RigidCharacter::RigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition)
		: definition_(std::move(definition))
	{
		// Without a definition the object stays as the default constructor leaves it.
		if (!definition_)
			return;
		name = definition_->GetName();
		// The player gets a bare pointer, which carries no ownership; definition_ is what holds
		// the definition for this character.
		animation = MakePooledShared<CharacterAnimation>(definition_.get());
		boneMatrices_.assign(definition_->bones.size(), fpMatrix34::Identity());
		partMatrices_.assign(definition_->parts.size(), fpMatrix34::Identity());
		bones.reserve(definition_->bones.size());
		for (const RigidCharacterDefinition::Bone& bone : definition_->bones)
			bones.push_back({bone.name, {}, {}});
	}

	RigidCharacter::~RigidCharacter() = default;

	fpMatrix34 RigidCharacter::GetCharacterMatrix() const
	{
		float c = 1.0f;
		float s = 0.0f;
		if (angle != 0.0f)
		{
			c = std::cos(angle);
			s = std::sin(angle);
		}
		// Scale stretches the axes before the turn. Example: a quarter turn with scale (2, 3)
		// gives the x axis (0, 2) and the y axis (-3, 0).
		return {{c * scale.x, s * scale.x, 0.0f}, {-s * scale.y, c * scale.y, 0.0f}, {0.0f, 0.0f, 1.0f},
			{position.x, position.y, position.z}};
	}

	void RigidCharacter::Update(float dt, const fpMatrix34* parent)
	{
		// bones is public and can be resized from outside; the loop below indexes it in step with
		// the matrices, so a mismatch skips the whole pose.
		if (definition_ && animation && !boneMatrices_.empty() && bones.size() == boneMatrices_.size())
		{
			// The player moves first, since the pose and the visibility read below are its
			// results; the forced hiding is then written over them.
			animation->Update(dt);
			RigidCharacterDefinition::BitSet& visibility = animation->GetVisibility();
			for (uint32_t index : forcedHidden)
				if (index < visibility.size())
					visibility[index] = true;

			// A player of another making (a recording one) may have no pose.
			const PooledVector<CharacterAnimation::Pose>& pose = animation->GetPose();
			const bool posed = pose.size() == boneMatrices_.size();
			const bool overrides = !boneTransforms_.empty();
			// One forward pass is enough: Parse accepts only bones whose parent has a smaller
			// index (the root aside), so the parent's matrix already belongs to this update.
			for (std::size_t i = 0; i < boneMatrices_.size(); ++i)
			{
				// Short path for the common case; for the same numbers it gives what the general
				// path below gives.
				if (i > 0 && posed && !overrides)
				{
					boneMatrices_[i] =
						TimesPose(boneMatrices_[definition_->bones[i].parent], pose[i], bones[i].offset.x, bones[i].offset.y);
					bones[i].position = {boneMatrices_[i].t[0], boneMatrices_[i].t[1]};
					continue;
				}
				fpMatrix34 local = posed ? FromPose(pose[i]) : fpMatrix34::Identity();
				// Multiplied on the right, the override acts in the bone's own frame, before the
				// pose. The root takes none.
				if (i > 0 && overrides)
					if (const auto found = boneTransforms_.find(static_cast<uint32_t>(i)); found != boneTransforms_.end())
						local = local * found->second;
				// Added after the override, so the offset runs along the parent's axes and the
				// override does not turn it.
				local.t[0] += bones[i].offset.x;
				local.t[1] += bones[i].offset.y;
				if (i == 0)
				{
					// Read from right to left: the root's pose, the character's own placement,
					// then the carrying matrix. The position of an attached character is therefore
					// an offset from its bone.
					boneMatrices_[0] = GetCharacterMatrix() * local;
					if (parent)
						boneMatrices_[0] = *parent * boneMatrices_[0];
				}
				else
					boneMatrices_[i] = boneMatrices_[definition_->bones[i].parent] * local;
				bones[i].position = {boneMatrices_[i].t[0], boneMatrices_[i].t[1]};
			}
			for (std::size_t i = 0; i < partMatrices_.size(); ++i)
			{
				const RigidCharacterDefinition::Part& part = definition_->parts[i];
				fpMatrix34& m = partMatrices_[i];
				m = TimesPose(boneMatrices_[part.bone], part.matrix);
				// Flattens the depth: the parts all lie at the character's own z, whatever z the
				// bones took over from a parent.
				m.x[2] = m.y[2] = m.z[2] = 0.0f;
				m.t[2] = position.z;
			}
		}

		for (Attachment& attachment : attachments)
		{
			if (!attachment.child)
				continue;
			// Must come before the child's Update, which copies position.z into the child's part
			// matrices. A depth set on the child itself is overwritten here.
			attachment.child->position.z = position.z;
			// A character without bone matrices has nothing to carry the child on and passes its
			// own parent matrix along.
			if (attachment.bone < boneMatrices_.size())
				attachment.child->Update(dt, &boneMatrices_[attachment.bone]);
			else
				attachment.child->Update(dt, parent);
		}
	}

	void RigidCharacter::DrawAttachment(const Attachment& attachment, ITextureBatch& batch, const Color4& tint) const
	{
		if (!attachment.hidden && attachment.child)
			attachment.child->Draw(batch, tint);
	}

	void RigidCharacter::Draw(ITextureBatch& batch, const Color4& tint) const
	{
		// Children receive this product, not the premultiplied colour, because each premultiplies
		// in its own Draw; doing it twice would darken them. Example: alpha 0.5 here under a tint
		// of alpha 0.5 hands 0.25 down.
		const Color4 combined{colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a};
		const Color32 drawColour = combined.ToPremultipliedColor32();
		std::size_t cursor = 0;
		if (definition_ && animation && definition_->frameSprites.empty())
		{
			const RigidCharacterDefinition::BitSet& visibility = animation->GetVisibility();
			for (uint32_t i = 0; i < partMatrices_.size(); ++i)
			{
				// The list is sorted by draw part, so a single cursor can move along with the
				// parts. The test stands before the visibility check: a hidden part still lets its
				// attachment be drawn.
				if (cursor < attachments.size() && attachments[cursor].drawPart == i)
					DrawAttachment(attachments[cursor++], batch, combined);
				if (i < visibility.size() && visibility[i])
					continue;
				const Texture& texture = GetPartTexture(i);
				if (!texture.physical)
					continue;
				// The origin is the middle of the region, so the part's matrix places the centre
				// of the quad and not a corner.
				batch.DrawTransformed(texture, partMatrices_[i].ToMatrix4(), texture.region, drawColour,
					Color32(), {texture.region.width * 0.5f, texture.region.height * 0.5f}, 0);
			}
		}
		else if (definition_ && animation)
		{
			const uint32_t frame = animation->GetCurrentFrame();
			if (frame < definition_->frameSprites.size())
			{
				const RigidCharacterDefinition::FrameSprite& sprite = definition_->frameSprites[frame];
				const Texture& texture = definition_->textures[sprite.texture];
				if (texture.physical)
				{
					// A frame sprite hangs on the character's current placement and not on a bone.
					// Its origin is the region's corner, so the offset says where that corner
					// goes.
					const fpMatrix34 placed = GetCharacterMatrix() *
						fpMatrix34::From2D(sprite.sizeX, 0.0f, 0.0f, sprite.sizeY, sprite.offsetX, sprite.offsetY);
					batch.DrawTransformed(
						texture, placed.ToMatrix4(), texture.region, drawColour, Color32(), {0.0f, 0.0f}, 0);
				}
			}
		}
		// Draws what the part loop did not take: attachments meant to follow all parts, and the
		// whole list when a frame sprite is shown or there is no definition.
		for (; cursor < attachments.size(); ++cursor)
			DrawAttachment(attachments[cursor], batch, combined);
	}

	fpRect RigidCharacter::GetBounds(uint32_t mask) const
	{
		Extent extent;
		if ((mask & OwnParts) && definition_ && animation)
		{
			const RigidCharacterDefinition::BitSet& visibility = animation->GetVisibility();
			for (uint32_t i = 0; i < partMatrices_.size(); ++i)
			{
				if (i < visibility.size() && visibility[i])
					continue;
				const Texture& texture = GetPartTexture(i);
				const fpMatrix34& m = partMatrices_[i];
				extent.JoinBox(m, m.t[0], m.t[1], texture.region.width * 0.5f, texture.region.height * 0.5f);
			}
			const uint32_t frame = animation->GetCurrentFrame();
			if (!definition_->frameSprites.empty() && frame < definition_->frameSprites.size())
			{
				const RigidCharacterDefinition::FrameSprite& sprite = definition_->frameSprites[frame];
				const fpRect& region = definition_->textures[sprite.texture].region;
				const float hw = sprite.sizeX * region.width * 0.5f;
				const float hh = sprite.sizeY * region.height * 0.5f;
				const fpMatrix34 m = GetCharacterMatrix();
				// The offset names a corner while JoinBox wants the centre, hence the added half
				// size. Example: offset -10, size 1 and a region 20 wide give hw = 10 and lx = 0,
				// a sprite centred on the character.
				const float lx = sprite.offsetX + hw;
				const float ly = sprite.offsetY + hh;
				extent.JoinBox(m, m.x[0] * lx + m.y[0] * ly + m.t[0], m.x[1] * lx + m.y[1] * ly + m.t[1], hw, hh);
			}
		}
		if (mask & ~OwnParts)
			for (const Attachment& attachment : attachments)
				if ((attachment.flagMask & mask) != 0 && !attachment.hidden && attachment.child)
				{
					// The child's own parts are added to the mask, and the selecting bits go on to
					// its attachments. Example: mask 1 leaves this character's parts out but asks
					// the child with 0x80000001.
					const fpRect child = attachment.child->GetBounds(mask | OwnParts);
					// A child with nothing to measure returns its position without a size; joining
					// that would stretch the box to a stray point.
					if (child.width > 0.0f || child.height > 0.0f)
						extent.Join(child);
				}
		if (!extent.any)
			return {position.x, position.y, 0.0f, 0.0f};
		return {extent.minX, extent.minY, extent.maxX - extent.minX, extent.maxY - extent.minY};
	}

	void RigidCharacter::SetPartTexture(std::string_view part, const Texture& texture)
	{
		const std::optional<uint32_t> index = definition_
			? RigidCharacterDefinition::Find(definition_->partNames, InternStringRange(part))
			: std::nullopt;
		if (!index)
		{
			VEK_LOG_WARNING("Character " << name << " is missing part " << part);
			return;
		}
		// Grows only as far as the highest replaced part, so the list may be shorter than the part
		// list and lookups must check its size.
		if (partTextures_.size() <= *index)
			partTextures_.resize(*index + 1);
		partTextures_[*index] = texture;
	}

	const Texture& RigidCharacter::GetPartTexture(uint32_t part) const
	{
		// A replacement without a physical texture counts as none, so the definition's texture
		// shows again. The returned reference lasts only until the replacements change.
		if (part < partTextures_.size() && partTextures_[part].physical)
			return partTextures_[part];
		static const Texture none;
		if (!definition_ || part >= definition_->parts.size())
			return none;
		return definition_->textures[definition_->parts[part].texture];
	}

	fpMatrix34* RigidCharacter::SetBoneTransform(std::string_view bone, const fpMatrix34& transform)
	{
		const std::optional<uint32_t> index = definition_
			? RigidCharacterDefinition::Find(definition_->boneNames, InternStringRange(bone))
			: std::nullopt;
		if (!index)
		{
			VEK_LOG_WARNING("Character " << name << " is missing bone " << bone);
			return nullptr;
		}
		// Map nodes do not move, so the returned pointer stays good while other bones are added or
		// cleared, until this bone's entry is erased. The caller may edit the matrix in place; the
		// next Update picks it up.
		fpMatrix34& stored = boneTransforms_[*index];
		stored = transform;
		return &stored;
	}

	void RigidCharacter::ClearBoneTransform(std::string_view bone)
	{
		if (!definition_)
			return;
		if (const std::optional<uint32_t> index =
				RigidCharacterDefinition::Find(definition_->boneNames, InternStringRange(bone)))
			boneTransforms_.erase(*index);
	}

	bool RigidCharacter::GetBoneTransform(std::string_view bone, fpMatrix34& transform) const
	{
		if (definition_)
			if (const std::optional<uint32_t> index =
					RigidCharacterDefinition::Find(definition_->boneNames, InternStringRange(bone)))
			{
				// The matrix of the last Update; an override set since then is not in it.
				transform = boneMatrices_[*index];
				return true;
			}
		// Searches depth first and stops at the first hit. Attach leaves flagMask at 0, so a new
		// attachment is passed over until the caller sets one.
		for (const Attachment& attachment : attachments)
			if (attachment.flagMask != 0 && attachment.child && attachment.child->GetBoneTransform(bone, transform))
				return true;
		return false;
	}

	void RigidCharacter::Attach(
		std::string_view attachmentName, std::string_view bone, std::shared_ptr<RigidCharacter> child, std::string_view part)
	{
		uint32_t boneIndex = 0;
		if (!bone.empty())
		{
			const std::optional<uint32_t> found = definition_
				? RigidCharacterDefinition::Find(definition_->boneNames, InternStringRange(bone))
				: std::nullopt;
			// Leaves before anything is changed: an attachment already stored under this name
			// stays as it was.
			if (!found)
				return;
			boneIndex = *found;
		}
		uint32_t drawPart = AfterAllParts;
		if (!part.empty() && definition_)
			if (const std::optional<uint32_t> found =
					RigidCharacterDefinition::Find(definition_->partNames, InternStringRange(part)))
				drawPart = *found;

		auto entry = std::find_if(attachments.begin(), attachments.end(),
			[&](const Attachment& attachment) { return attachment.name == attachmentName; });
		if (entry == attachments.end())
		{
			attachments.push_back({});
			entry = attachments.end() - 1;
			entry->name = attachmentName;
		}
		entry->bone = boneIndex;
		entry->drawPart = drawPart;
		entry->child = std::move(child);
		// Replacing resets the mask and the hidden flag, so callers must set both after Attach,
		// not before.
		entry->flagMask = 0;
		entry->hidden = false;
		// Draw's cursor relies on this order. The sort moves entries, so pointers from
		// FindAttachment do not survive an Attach.
		std::stable_sort(attachments.begin(), attachments.end(),
			[](const Attachment& a, const Attachment& b) { return a.drawPart < b.drawPart; });
	}

	void RigidCharacter::RemoveAttachment(std::string_view attachmentName)
	{
		std::erase_if(attachments, [&](const Attachment& attachment) { return attachment.name == attachmentName; });
	}

	const RigidCharacter::Attachment* RigidCharacter::FindAttachment(std::string_view attachmentName) const
	{
		for (const Attachment& attachment : attachments)
			if (attachment.name == attachmentName)
				return &attachment;
		return nullptr;
	}

	RigidCharacter::Bone* RigidCharacter::FindBone(std::string_view bone)
	{
		// Compares text without interning the name. The pointer leads into bones, and an offset
		// set through it shows after the next Update.
		for (Bone& candidate : bones)
			if (std::string_view(candidate.name.c_str()) == bone)
				return &candidate;
		VEK_LOG_WARNING("Character " << name << " is missing bone " << bone);
		return nullptr;
	}

	bool RigidCharacter::FindBonePosition(std::string_view bone, fpVector2& found) const
	{
		for (const Bone& candidate : bones)
			if (std::string_view(candidate.name.c_str()) == bone)
			{
				found = candidate.position;
				return true;
			}
		return false;
	}

	RigidCharacter::Particle* RigidCharacter::FindParticle(std::string_view particle)
	{
		for (Particle& candidate : particles)
			if (candidate.name == particle)
				return &candidate;
		return nullptr;
	}
}
