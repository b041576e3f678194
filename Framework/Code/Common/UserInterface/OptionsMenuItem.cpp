/*
 * Implements what the options rows share: making the row sprite, finding the optional header and
 * forwarding activation, highlighting and selection to the inner control. Derived constructors set
 * `item`; until they do, or when a required child is missing, the forwarding does nothing.
 */
#include "Common/UserInterface/OptionsMenuItem.h"

#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Label.h"

namespace vek
{
	namespace
	{
		SpriteRef MakeRowSprite(SpriteManager& manager, const std::string& spriteName)
		{
			boost::intrusive_ptr<Sprite> root = manager.CreateSprite(spriteName);
			// A sprite that could not be made becomes an empty reference, and the row is still
			// constructed with it.
			return root ? SpriteRef(root) : SpriteRef();
		}

		MenuProperties RowProperties(const std::string& spriteName)
		{
			MenuProperties properties;
			properties.name = spriteName;
			return properties;
		}
	}

	OptionsMenuItem::OptionsMenuItem(MenuComponents& menuComponents, const std::string& spriteName,
		const std::string& headerTextKey, const std::string& newDescriptionKey, SpriteManager& spriteManager)
		: MenuItem(menuComponents, nullptr, RowProperties(spriteName), MakeRowSprite(spriteManager, spriteName), 0),
		  descriptionKey(newDescriptionKey)
	{
		// A missing header, or one that is not a Label, is accepted silently; unlike a failed
		// RequireChild it does not make the row inert.
		header = dynamic_cast<Label*>(FindChildPtr("label_header"));
		if (header != nullptr)
			header->SetTextKey(headerTextKey);
	}

	OptionsMenuItem::~OptionsMenuItem() = default;

	void OptionsMenuItem::ReportMissingChild(const std::string& childName)
	{
		VEK_LOG_ERROR("Options row " << name << " has no child " << childName << "; the row does nothing.\n");
		inert = true;
	}

	bool OptionsMenuItem::HandleInput(UserInput& input) { return !inert && MenuItem::HandleInput(input); }

	void OptionsMenuItem::Update(UpdateContext& context)
	{
		// Set before the base update so that a freeze reaches the header in the same pass.
		if (header != nullptr)
			header->frozen = frozen;
		MenuItem::Update(context);
	}

	bool OptionsMenuItem::IsHighlighted() const { return item && item->IsHighlighted(); }

	void OptionsMenuItem::Activate()
	{
		if (item && !inert)
			item->Activate();
	}

	void OptionsMenuItem::OnSelected()
	{
		if (item)
			item->OnSelected();
		// An inert row still changes its look and rowSelected, since only the call to the inner
		// control depends on `item`.
		if (HasLabel("selected"))
			GotoLabel("selected");
		rowSelected = true;
	}

	void OptionsMenuItem::OnDeselected()
	{
		if (item)
			item->OnDeselected();
		if (HasLabel("idle"))
			GotoLabel("idle");
		rowSelected = false;
	}
}
