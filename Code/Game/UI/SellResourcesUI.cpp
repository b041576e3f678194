/*
 * Shows a sale of resources as stacks that pop up one after another and are then counted down unit
 * by unit while the money climbs. Open expands the resources into a list of single units;
 * BuildStacks groups and places them and starts the run through Intro, Lineup, Tally and Done, and
 * Reset leads back to Closed. Update drives Lineup and Tally with the shared timer_, which starts
 * from zero in both, and Draw poses the stacks from the same timer. Effects wait in pending_ with
 * delays of their own and play on after the tally is done.
 */
#include "Game/UI/SellResourcesUI.h"

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek
{
	namespace
	{
		// The final shake's strength, in screen units.
		constexpr float ShakeAmplitude = 8.0f;
		// The tally runs this much faster at most, from this many units on.
		constexpr float FastestTallyShare = 0.7f;
		constexpr float FastTallyUnits = 40.0f;
		// The blend modes of the quad batch the effects switch between.
		constexpr std::int32_t AdditiveBlend = 6;
		constexpr std::int32_t NormalBlend = 1;

		const SellResourcesSettings& Tuning()
		{
			return DefinitionTable<MenuDefinition>::Instance().GetDefault().sellResources;
		}

		fpVector2 Centre(const fpRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

		// The part of that kind; a sheet is expected to have it, so a missing one
		// is reported, unless there is no sprite at all (no sheet).
		template<class T>
		T* Part(const MenuItem& item, const char* name)
		{
			if (!item.sprite)
				return dynamic_cast<T*>(item.FindChildPtr(name));
			return HudWidgets::FindPart<T>(item, name);
		}

		// Cheaper first, then by name; the record's own name orders namesakes,
		// so that one resource always makes one run.
		bool SellsBefore(const ResourceDefinition* a, const ResourceDefinition* b)
		{
			if (a->moneyValue != b->moneyValue)
				return a->moneyValue < b->moneyValue;
			const int byText = std::strcmp(a->nameStringId.c_str(), b->nameStringId.c_str());
			if (byText != 0)
				return byText < 0;
			return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
		}
	}

	SellResourcesStack::SellResourcesStack(MenuComponents& components, MenuItem* parent, SpriteManager* source,
		const ResourceDefinition& resource, std::int32_t count)
		: MenuItem(components, parent, MenuProperties(), HudWidgets::NewSprite(source, SellResourcesUI::StackSpriteName), 0),
		  resource(resource), count(count)
	{
		unselectable = true;
		resourceImage = Part<DynamicImage>(*this, "dynimage_resource");
		label = Part<Label>(*this, "label_stack");
		const std::string icon = resource.inventoryIcon.ToStdString();
		if (resourceImage)
		{
			resourceImage->SetImage(icon);
			imageWidth = resourceImage->screenRect.width;
			imageHeight = resourceImage->screenRect.height;
		}
		if (auto* shadow = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_shadow")))
			shadow->SetImage(icon);
	}

	SellResourcesStack::~SellResourcesStack() = default;

	// Draw calls this again and again, so the size is worked out from the rectangle saved at the
	// first call; scaling the current one would compound. An all-zero rectangle means that nothing
	// has been saved yet.
	void SellResourcesStack::ScaleResourceImage(float s)
	{
		if (!resourceImage)
			return;
		if (savedImageRect.x == 0.0f && savedImageRect.y == 0.0f && savedImageRect.width == 0.0f &&
			savedImageRect.height == 0.0f)
			savedImageRect = resourceImage->screenRect;
		const fpRect& r = savedImageRect;
		// The growth is added on both sides, which keeps the centre in place. For s = 1.5 and a
		// width of 100, x moves left by 50 and the width becomes 200; s = 1 gives back the saved
		// rectangle.
		const float grow = s - 1.0f;
		resourceImage->PlaceAtAbsoluteRect(fpRect{r.x - r.width * grow, r.y - r.height * grow,
			r.width + 2.0f * r.width * grow, r.height + 2.0f * r.height * grow});
	}

	fpVector2 SellResourcesStack::GetImageCentre() const
	{
		// Without an image part the stack's own rectangle stands in, so placement and effects
		// still have a point to work with.
		return Centre(resourceImage ? resourceImage->screenRect : screenRect);
	}

	fpVector2 SellResourcesStack::GetLabelCentre() const { return Centre(label ? label->screenRect : screenRect); }

	SellResourcesUI::SellResourcesUI(MenuComponents& components, GameUI& hud)
		: Menu(components, SheetName, SpriteName), hud_(hud)
	{
		if (HasLabel("idle"))
			PlayAnimation("idle", true);
		window_ = Part<MenuItem>(*this, "panel_window");
		resourcesPanel_ = Part<MenuItem>(*this, "panel_resources");
		moneyLabel_ = Part<Label>(*this, "label_money");
		bonusLabel_ = Part<Label>(*this, "label_bonus");
		// Nothing on the screen takes the selection: it only shows.
		for (const std::shared_ptr<MenuItem>& child : children)
			child->unselectable = true;
		selection->Refresh();
		// A copy taken once: BuildStacks and Draw measure against it, and later moves of the panel
		// do not change it.
		panelRect_ = resourcesPanel_ ? resourcesPanel_->screenRect : screenRect;
	}

	SellResourcesUI::~SellResourcesUI() = default;

	void SellResourcesUI::Open(
		const std::vector<std::pair<mapped_const_string_ref, std::int32_t>>& resources, float bonus)
	{
		resources_.clear();
		const DefinitionTable<ResourceDefinition>& table = DefinitionTable<ResourceDefinition>::Instance();
		for (const auto& [name, count] : resources)
		{
			if (count <= 0)
				continue;
			const ResourceDefinition* resource = table.Find(name);
			// A stack shows its record's icon, value and name, so a resource
			// without one cannot be shown: it is left out of the sale.
			if (!resource)
			{
				VEK_LOG_WARNING("Unknown resource '" << name.c_str() << "' left out of the sale");
				continue;
			}
			// One entry per unit. A resource listed twice, with 2 and with 3, thus ends up as a
			// single stack of 5 after sorting.
			resources_.insert(resources_.end(), std::size_t(count), resource);
		}
		// The cast cuts off the fraction, so 0.5 is added to round to the nearest percent: 0.256
		// gives 26.1 and shows 26.
		if (bonusLabel_)
			bonusLabel_->SetArgumentValue(0, std::int32_t(bonus * 100.0f + 0.5f));
		BuildStacks();
	}

	void SellResourcesUI::BuildStacks()
	{
		pending_.clear();
		// The menu's children hold the stacks too, so they are taken out there before the list is
		// cleared.
		for (const std::shared_ptr<SellResourcesStack>& stack : stacks_)
			RemoveChild(stack.get());
		stacks_.clear();
		// With nothing to sell the run skips straight to its end, and Draw shows nothing because
		// there are no stacks.
		if (resources_.empty())
		{
			state_ = Done;
			return;
		}

		// Sorting brings equal records together, which the grouping below relies on: it compares a
		// unit with the first of its run by pointer and stops at the first difference.
		std::stable_sort(resources_.begin(), resources_.end(), SellsBefore);
		SpriteManager* source = sprite ? sprite->manager : nullptr;
		for (std::size_t i = 0; i < resources_.size();)
		{
			std::size_t end = i + 1;
			while (end < resources_.size() && resources_[end] == resources_[i])
				++end;
			stacks_.push_back(std::make_shared<SellResourcesStack>(
				*components, this, source, *resources_[i], std::int32_t(end - i)));
			i = end;
		}

		const SellResourcesSettings& tuning = Tuning();
		const std::int32_t m = std::int32_t(stacks_.size());
		// Counts of 0 or below are taken as 1: a row holds a stack at least.
		const SellResourcesSettings::RowLayout rows = tuning.GetRowLayout(m);
		const std::int32_t maxRows = std::max(tuning.maxRows, 1);
		// The width of the fullest row. The spacing comes from it and is shared by all rows, so a
		// shorter last row keeps the same gaps.
		const std::int32_t columns = std::min(rows.perRow, m);
		// A single column has no gaps to spread over the panel.
		const float spacing = columns > 1
			? std::min(panelRect_.width / float(columns - 1), tuning.maxResourceSpacing)
			: tuning.maxResourceSpacing;
		const float centreY = panelRect_.y + panelRect_.height * 0.5f;
		for (std::int32_t i = 0; i < m; ++i)
		{
			SellResourcesStack& stack = *stacks_[std::size_t(i)];
			const std::int32_t row = i / rows.perRow;
			const std::int32_t column = i % rows.perRow;
			// The last row may be short: with 7 stacks and 3 per row, row 2 holds min(7 - 6, 3) =
			// 1.
			const std::int32_t inRow = std::min(m - row * rows.perRow, rows.perRow);
			// Centres the row in the panel. For a panel at 0 with a width of 400, a spacing of 100
			// and 3 stacks, the row spans 200, so x runs 100, 200, 300.
			const float x = panelRect_.x + (panelRect_.width - float(inRow - 1) * spacing) * 0.5f + float(column) * spacing;
			// Fewer rows start lower. With maxRows 3 and a row spacing of 60, three rows begin at
			// centreY and a single one lies 60 below it.
			const float y = centreY + float(maxRows - rows.rows) * tuning.rowSpacing * 0.5f + float(row) * tuning.rowSpacing;

			AddChild(stacks_[std::size_t(i)]);
			const fpVector2 imageCentre = stack.GetImageCentre();
			const fpRect& own = stack.screenRect;
			// Shifts the stack by the distance from its image's centre to the target, so that the
			// image and not the stack's corner lands on x and y.
			stack.PlaceAtAbsoluteRect(fpRect{own.x + x - imageCentre.x, own.y + y - imageCentre.y, own.width, own.height});
			HudWidgets::FollowLayout(stack);
			// Invisible until Draw raises the alpha during the lineup, so the intro plays without
			// the stacks.
			HudWidgets::SetSpriteAlpha(stack, 0.0f);
			if (stack.label)
			{
				stack.label->SetTextKey(SellResourcesUI::StackTextKey);
				stack.label->SetArgumentValue(0, stack.count);
			}
		}

		// Starts at zero although the stacks are known: UpdateLineup adds each stack's count as it
		// pops in, and the tally takes its total from that sum.
		remaining_ = 0;
		money_ = 0;
		timer_ = 0.0f;
		ShowMoney();
		if (HasLabel("intro"))
		{
			PlayAnimation("intro", false);
			state_ = Intro;
		}
		else
			state_ = Lineup;
	}

	void SellResourcesUI::Reset()
	{
		state_ = Closed;
		pending_.clear();
		for (const std::shared_ptr<SellResourcesStack>& stack : stacks_)
			RemoveChild(stack.get());
		stacks_.clear();
		// Left set, the flag would make the first Update after the next Open reset the screen at
		// once.
		closed = false;
		// At rest the screen shows its idle look again, so that it no longer
		// counts as playing its outro.
		if (HasLabel("idle"))
			PlayAnimation("idle", true);
	}

	bool SellResourcesUI::HandleInput(UserInput& input)
	{
		if (state_ == Closed)
			return false;
		return Menu::HandleInput(input);
	}

	void SellResourcesUI::Layout()
	{
		// The shake is added after the base layout, so it shifts that pass's result.
		Menu::Layout();
		if (shakeOffset_.x != 0.0f || shakeOffset_.y != 0.0f)
			PlaceAtAbsoluteRect(fpRect{screenRect.x + shakeOffset_.x, screenRect.y + shakeOffset_.y, screenRect.width,
				screenRect.height});
	}

	Random& SellResourcesUI::ShakeRandom()
	{
		Random* global = GetGlobalRandom();
		return global ? *global : ownRandom_;
	}

	void SellResourcesUI::UpdateShake(float dt)
	{
		// Cleared first, so the two early returns below leave the screen at rest when no shake
		// runs or one has just ended.
		shakeOffset_ = fpVector2{};
		if (shakeTimer_ <= 0.0f)
			return;
		shakeTimer_ -= dt;
		if (shakeTimer_ <= 0.0f || shakeDuration_ <= 0.0f)
			return;
		Random& random = ShakeRandom();
		const fpVector2 direction = random.NextDirection();
		// The limit falls in a straight line with the time left. At an amplitude of 8 with half
		// the duration left, the offset is at most 4, scaled down further by the random share.
		const float length = shakeAmplitude_ * shakeTimer_ / shakeDuration_ * random.NextUnit();
		shakeOffset_ = fpVector2{direction.x * length, direction.y * length};
	}

	void SellResourcesUI::Update(UpdateContext& context)
	{
		if (state_ == Closed)
			return;
		const float dt = context.timeStep;
		if (ButtonsUI* buttons = hud_.buttonsUI.get())
		{
			buttons->deathShown = true;
			// A skip ends the run from whichever state it is in. Neither the lineup nor the tally
			// advances after that, but effects already queued still play out.
			if (buttons->skipRequested)
				state_ = Done;
		}

		// Runs before UpdatePendingEffects, which places the effects with this offset. A shake
		// started there therefore first shows in the next update.
		UpdateShake(dt);
		Menu::Update(context);
		for (const std::shared_ptr<SellResourcesStack>& stack : stacks_)
			HudWidgets::FollowLayout(*stack);

		// Closed once its outro ended (at once for a sheet without one).
		if (closed)
		{
			Reset();
			return;
		}

		const SellResourcesSettings& tuning = Tuning();
		// The intro is over once another animation, or none, has taken its place. The lineup then
		// begins within this same step.
		if (state_ == Intro && GetAnimationName() != "intro")
			state_ = Lineup;
		if (state_ == Lineup)
			UpdateLineup(dt, tuning);
		else if (state_ == Tally)
		{
			timer_ += dt;
			UpdateTally(tuning);
		}
		UpdatePendingEffects(dt);
	}

	void SellResourcesUI::UpdateLineup(float dt, const SellResourcesSettings& tuning)
	{
		timer_ += dt;
		const std::int32_t m = std::int32_t(stacks_.size());
		// Every stack whose moment passed in this step pops in, so that a long
		// step loses none of them.
		for (std::int32_t j = 0; j < m; ++j)
		{
			const float moment = float(j) * tuning.mineralLineupInterval + tuning.mineralLineupScaleTime;
			// The window leaves out its start and includes its end, so a moment on the border of
			// two steps is not counted twice. With an interval of 0.2 and a scale time of 0.3 the
			// moments are 0.3, 0.5 and 0.7, and a step from 0.4 to 0.8 takes the last two.
			if (timer_ - dt < moment && moment <= timer_)
			{
				remaining_ += stacks_[std::size_t(j)]->count;
				if (components->soundPlayer)
					components->soundPlayer->Play(PopUpCue, 0, fpVector3{}, 1.0f, 1.0f, 0);
				if (components->rumblePlayer)
					components->rumblePlayer->Play(PopUpCue, RumbleSource{1.0f, 0.0f, 1.0f, 0.0f});
			}
		}
		// The tally waits for the last stack's pop and the final delay.
		const float last = float(std::max(m - 1, 0)) * tuning.mineralLineupInterval + tuning.mineralLineupScaleTime;
		if (timer_ > last + tuning.tallySequenceFinalDelay)
		{
			// The timer restarts because the tally measures its own intervals. The total is fixed
			// here, as remaining_ falls with each sale while the pitch needs the starting value.
			state_ = Tally;
			timer_ = 0.0f;
			tallyTotal_ = remaining_;
			// Larger sales count down faster: 20 units give 1 - 0.5 * 0.7 = 0.65 of the interval,
			// and 40 or more give 0.3.
			speedFactor_ = 1.0f - std::clamp(float(remaining_) / FastTallyUnits, 0.0f, 1.0f) * FastestTallyShare;
		}
	}

	void SellResourcesUI::UpdateTally(const SellResourcesSettings& tuning)
	{
		if (remaining_ <= 0)
		{
			// SellOneUnit has already taken the last pause and interval off the timer, so the
			// final delay comes on top of them.
			if (timer_ > tuning.finalDelay)
				state_ = Done;
			return;
		}
		// At most one unit is sold per update. The timer is lowered by the interval and not
		// zeroed, so time left over from a long step is caught up in the following updates.
		if (timer_ < speedFactor_ * tuning.stackCountdownInterval)
			return;
		// The first stack with units left is served, so the stacks empty in their sorted order,
		// cheapest first.
		for (const std::shared_ptr<SellResourcesStack>& stack : stacks_)
		{
			if (stack->count > 0)
			{
				SellOneUnit(*stack, tuning);
				return;
			}
		}
	}

	void SellResourcesUI::SellOneUnit(SellResourcesStack& stack, const SellResourcesSettings& tuning)
	{
		const float total = float(tallyTotal_);
		// The pitch climbs as the sale goes on. It uses remaining_ before the unit is taken off,
		// so the first sale plays at 1. Of 20 units with 10 left it is 1 + (0.3 + 0.4 * 0.5) * 0.5
		// = 1.25.
		const float pitch = tallyTotal_ > 0
			? 1.0f + (0.3f + 0.4f * total / FastTallyUnits) * (1.0f - float(remaining_) / total)
			: 1.0f;
		const ResourceDefinition& resource = stack.resource;
		--stack.count;
		money_ += resource.moneyValue;
		--remaining_;
		ShowMoney();
		PlayCueAndRumble(resource.isGemstone ? SellGemCue : SellCue, pitch);

		const fpVector2 image = stack.GetImageCentre();
		AddEffect(tuning.stackBlingEffect, image, 0.0f);
		const std::int32_t value = resource.moneyValue;
		if (!tuning.stackMoneyEffect.empty() && value > 0)
		{
			// One effect per unit of money, spread over less than half the maximum time: a value
			// of 10 and a time of 1 give a gap of 0.05, unless the delay limit is smaller.
			const float gap = std::min(tuning.stackMoneyEffectMaxTime / float(value) / 2.0f,
				tuning.stackMoneyEffectMaxDelay);
			for (std::int32_t i = 0; i < value; ++i)
			{
				// One missing is missing for all: no use asking again.
				if (!AddEffect(tuning.stackMoneyEffect, image, float(i) * gap))
					break;
			}
		}
		if (stack.count == 0)
		{
			// Pushing the timer back delays the next sale by the pause, on top of the interval
			// taken off below.
			timer_ -= tuning.betweenStackPause;
			AddEffect(tuning.stackDoneEffect, stack.GetLabelCentre(), tuning.stackDoneEffectDelay);
		}
		timer_ -= speedFactor_ * tuning.stackCountdownInterval;
		if (remaining_ == 0 &&
			AddEffect(tuning.allDoneEffect, Centre(screenRect), tuning.betweenStackPause + tuning.stackCountdownInterval))
		{
			// AddEffect has just appended this record, so back() is the closing effect. Sound and
			// shake travel with it, and without the effect neither is set up.
			PendingEffect& last = pending_.back();
			last.sound = tuning.allDoneSound;
			last.soundDelay = tuning.allDoneSoundDelay;
			last.shakeLength = tuning.allDoneShake;
		}
	}

	// True means that a record was appended at the end of pending_, which SellOneUnit relies on
	// when it completes the last one.
	bool SellResourcesUI::AddEffect(mapped_const_string_ref name, fpVector2 at, float startDelay)
	{
		if (name.empty())
			return false;
		// The manager reports an effect it does not know.
		ParticleManager* manager = hud_.particleManager.get();
		std::shared_ptr<ParticleEffect> effect = manager ? manager->CreateEffect(name.ToStdString()) : nullptr;
		if (!effect)
		{
			if (!manager)
				VEK_LOG_WARNING("Missing particle effect: " << name.c_str());
			return false;
		}
		PendingEffect record;
		record.x = at.x;
		record.y = at.y;
		record.effect = std::move(effect);
		record.startDelay = startDelay;
		pending_.push_back(std::move(record));
		return true;
	}

	void SellResourcesUI::PlayCueAndRumble(const std::string& name, float pitch)
	{
		if (components->soundPlayer)
			components->soundPlayer->Play(name, 0, fpVector3{}, 1.0f, pitch, 0);
		if (components->rumblePlayer)
			components->rumblePlayer->Play(name, RumbleSource{1.0f, 0.0f, 1.0f, 0.0f});
	}

	void SellResourcesUI::UpdatePendingEffects(float dt)
	{
		for (PendingEffect& record : pending_)
		{
			// The delay keeps falling below zero, and its negative is then the time since the
			// start. With a sound delay of 0.2 the sound is due once it reaches -0.2.
			record.startDelay -= dt;
			if (record.startDelay > 0.0f)
				continue;
			// Once, as soon as the sound's time after the start has come.
			if (!record.soundPlayed && -record.startDelay >= record.soundDelay)
			{
				record.soundPlayed = true;
				if (!record.sound.empty())
				{
					PlayCueAndRumble(record.sound.ToStdString(), 1.0f);
					if (record.shakeLength > 0.0f)
					{
						// Timer and duration start out equal, so the shake begins at full
						// strength.
						shakeDuration_ = shakeTimer_ = record.shakeLength;
						shakeAmplitude_ = ShakeAmplitude;
					}
				}
			}
			// Worked out from the stored point, so the effect follows the shake without drifting
			// away.
			record.effect->SetPosition(fpVector2{record.x + shakeOffset_.x, record.y + shakeOffset_.y});
			record.effect->Update(dt);
		}
		std::erase_if(pending_, [](const PendingEffect& record) { return record.effect->IsFinished(); });
	}

	void SellResourcesUI::ShowMoney()
	{
		if (!moneyLabel_)
			return;
		moneyLabel_->SetTextKey(MoneyTextKey);
		moneyLabel_->SetArgumentValue(0, money_);
	}

	void SellResourcesUI::Draw(DrawContext& context)
	{
		if (state_ == Closed || stacks_.empty() || context.viewIndex != screenIndex)
			return;
		Menu::Draw(context);
		if (state_ == Intro)
			return;

		const SellResourcesSettings& tuning = Tuning();
		const float opacity = sprite ? sprite->color.a : 1.0f;
		for (std::size_t i = 0; i < stacks_.size(); ++i)
		{
			SellResourcesStack& stack = *stacks_[i];
			// The stacks' starts are one interval apart. After the lineup the full scale time is
			// used, which gives the finished pose.
			const float t = state_ == Lineup ? timer_ - float(i) * tuning.mineralLineupInterval
											 : tuning.mineralLineupScaleTime;
			// Later stacks start later still, so the loop can stop here.
			if (t < 0.0f)
				break;
			const float e = tuning.mineralLineupScaleTime > 0.0f
				? std::clamp(t / tuning.mineralLineupScaleTime, 0.0f, 1.0f)
				: 1.0f;
			// The pop slows towards its end. Halfway, e = 0.5 leaves l = 0.25, so the alpha is
			// 0.75 of the screen's and a scale-up of 1 gives 1.25 before the fit.
			const float l = (1.0f - e) * (1.0f - e);
			HudWidgets::SetSpriteAlpha(stack, (1.0f - l) * opacity);
			const float stackHeight = stack.screenRect.height;
			const float fit = stackHeight > 0.0f ? panelRect_.height / stackHeight : 1.0f;
			stack.ScaleResourceImage((tuning.mineralLineupScaleUp * l + 1.0f) * fit);
			if (stack.label)
			{
				if (stack.count > 0)
				{
					stack.label->SetTextKey(SellResourcesUI::StackTextKey);
					stack.label->SetArgumentValue(0, stack.count);
				}
				else
					stack.label->SetText(std::string());
			}
		}

		if (pending_.empty() || !context.quadBatch)
			return;
		GenericBatch& batch = *context.quadBatch;
		// The blend mode belongs to the batch, so the menu's batch is closed before the effects
		// are drawn over it, and a normal one is reopened for the next drawer.
		batch.End();
		batch.Begin(fpMatrix4::Identity(), AdditiveBlend);
		for (const PendingEffect& record : pending_)
		{
			record.effect->SetTint(Color4{1.0f, 1.0f, 1.0f, 1.0f}.ToPremultipliedColor32());
			record.effect->SetAlpha(opacity);
			record.effect->Draw(batch);
		}
		batch.End();
		batch.Begin(fpMatrix4::Identity(), NormalBlend);
	}
}
