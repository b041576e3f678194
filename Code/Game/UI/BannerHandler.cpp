/*
 * Queues banner requests and shows each once no shown banner holds its definition's channel. A
 * request goes from ShowBanner through Show, which may merge it into an earlier one, into queue_;
 * ProcessQueue hands what fits to ShowNow, which builds the BannerUI and starts its particles,
 * rumble and sound. Update runs the shown banners, drops the closed ones and then tries the queue
 * again. Hiding uses the same remainingTime that counts the idle life, so a hidden banner still
 * leaves by its outro.
 */
#include "Game/UI/BannerHandler.h"

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/Viewport.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/UI/GameUI.h"

#include <algorithm>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr std::int32_t NormalBlend = 1;
		constexpr std::int32_t AdditiveBlend = 6;

		const BannerDefinition& Definition(mapped_const_string_ref name)
		{
			return DefinitionTable<BannerDefinition>::Instance().Get(name);
		}

		void SetLabel(MenuItem& banner, const char* childName, mapped_const_string_ref key, const std::string& argument)
		{
			// The cast gives null for a child of another type as well as for a missing one.
			auto* label = dynamic_cast<Label*>(banner.FindChildPtr(childName));
			if (!label)
				return;
			if (!key.empty())
			{
				label->SetArgument(0, argument);
				label->SetTextKey(key.ToStdString());
			}
			else if (!argument.empty())
				label->SetText(argument);
			else
				label->ClearText();
		}
	}

	BannerUI::BannerUI(MenuComponents& components, const BannerRequest& request)
		: Menu(components, SheetName, Definition(request.definition).sprite.ToStdString()),
		  definitionName(request.definition), definition(&Definition(request.definition))
	{
		// Every banner starts its sprite from the first frame, whatever an
		// earlier banner of the same sprite left behind.
		if (sprite)
			sprite->Restart();
		remainingTime = definition->life;
	}

	BannerUI::~BannerUI() = default;

	void BannerUI::SetTexts(const std::string& headerArgument, mapped_const_string_ref headerKey,
		mapped_const_string_ref textKey, const std::string& textArgument)
	{
		SetLabel(*this, "label_header", headerKey, headerArgument);
		SetLabel(*this, "label_text", textKey, textArgument);
	}

	void BannerUI::SetIcon(const std::string& icon)
	{
		auto* image = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_icon"));
		if (!image)
			return;
		if (icon.empty())
			image->ClearImage();
		else
			image->SetImage(icon);
	}

	void BannerUI::Update(UpdateContext& context)
	{
		Menu::Update(context);
		// A banner whose sprite has no idle loop (or did not load) still runs
		// out, so that nothing waiting for it to go hangs.
		if (HasLabel("idle") && GetAnimationName() != "idle")
			return;
		// With a life of 2 and steps of 0.5, the fourth counted step reaches 0 and starts the
		// outro.
		remainingTime -= context.timeStep;
		if (remainingTime <= 0.0f)
			PlayOutro();
	}

	BannerHandler::BannerHandler() = default;

	BannerHandler::BannerHandler(MenuComponents& components, const GameUI& hud) : components_(&components), hud_(&hud)
	{
	}

	BannerHandler::~BannerHandler() = default;

	void BannerHandler::ShowBanner(mapped_const_string_ref definition, mapped_const_string_ref key,
		const std::string& header, const std::string& text, const std::string& icon)
	{
		// The text goes in as an argument without a key, which makes SetLabel show it literally.
		Show(BannerRequest{definition, key, header, mapped_const_string_ref(), text, icon});
	}

	void BannerHandler::ShowBanner(mapped_const_string_ref definition, mapped_const_string_ref headerKey,
		const std::string& headerArgument, mapped_const_string_ref textKey, const std::string& textArgument,
		mapped_const_string_ref icon)
	{
		Show(BannerRequest{definition, headerKey, headerArgument, textKey, textArgument, icon.ToStdString()});
	}

	void BannerHandler::Show(BannerRequest request)
	{
		// A stand-in has nothing to build banners over.
		if (!components_)
			return;
		const BannerDefinition& definition = Definition(request.definition);
		if (definition.unique)
		{
			const auto sameName = [&](const BannerRequest& queued) { return queued.definition == request.definition; };
			if (std::any_of(queue_.begin(), queue_.end(), sameName))
				return;
			for (const std::shared_ptr<BannerUI>& banner : shown_)
			{
				if (banner->definitionName != request.definition)
					continue;
				// A negative time marks a banner on its way out, which takes the new texts but no
				// new life. Zero still counts as open, so a repeat that comes after HideBanner but
				// before the next countdown keeps the banner up.
				if (banner->remainingTime >= 0.0f)
					banner->remainingTime = definition.life;
				banner->SetTexts(request.headerArgument, request.headerKey, request.textKey, request.textArgument);
				banner->SetIcon(request.icon);
				return;
			}
		}
		queue_.push_back(std::move(request));
		ProcessQueue();
	}

	void BannerHandler::ProcessQueue()
	{
		busyChannels_.clear();
		for (const std::shared_ptr<BannerUI>& banner : shown_)
			busyChannels_.Insert(mapped_const_string_ref(banner->definition->channel));
		// A blocked request does not hold up later ones on other channels. With nothing shown, A
		// and B on one channel and C on another, A and C come up in this pass and B waits. After
		// an erase i stays put, because the next request slides into its place.
		for (std::size_t i = 0; i < queue_.size();)
		{
			// This refers into the definition table, not the queue, so it outlasts the erase
			// below.
			const BannerDefinition& definition = Definition(queue_[i].definition);
			if (busyChannels_.contains(definition.channel))
			{
				++i;
				continue;
			}
			// Marked at once, or a later request for the same channel would come up in the same
			// pass.
			busyChannels_.Insert(mapped_const_string_ref(definition.channel));
			// Taken out first: showing may play sounds whose players call back.
			const BannerRequest request = std::move(queue_[i]);
			queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
			ShowNow(request, definition);
		}
		if (queue_.empty() && shown_.empty())
			soundPlayed_ = false;
	}

	void BannerHandler::ShowNow(const BannerRequest& request, const BannerDefinition& definition)
	{
		auto banner = std::make_shared<BannerUI>(*components_, request);
		banner->SetTexts(request.headerArgument, request.headerKey, request.textKey, request.textArgument);
		// An empty icon keeps whatever image the sprite was built with.
		if (!request.icon.empty())
			banner->SetIcon(request.icon);
		shown_.push_back(std::move(banner));

		ParticleManager* particles = hud_ ? hud_->particleManager.get() : nullptr;
		if (!definition.particleEffect.empty() && particles)
		{
			if (std::shared_ptr<ParticleEffect> effect = particles->CreateEffect(definition.particleEffect.ToStdString()))
			{
				// The effect sits at the top middle of the margin rectangle: x 40 and width 1200
				// give 640.
				const fpRect& view = GetViewports().at(0).marginRect;
				effect->SetPosition(fpVector2{view.x + view.width / 2.0f, view.y});
				effects_.push_back(std::move(effect));
			}
		}
		// One sound a burst; rumbles go with the banners until it has played.
		if (!definition.rumble.empty() && !soundPlayed_ && components_->rumblePlayer)
			components_->rumblePlayer->Play(definition.rumble.ToStdString(), RumbleSource{1.0f, 0.0f, 1.0f, 0.0f});
		// This has to follow the rumble test, since setting the flag first would silence the
		// banner's own rumble. The flag is set even without a sound player, so rumbles stop after
		// the same banner either way.
		if (!definition.sound.empty() && !soundPlayed_)
		{
			soundPlayed_ = true;
			if (components_->soundPlayer)
				components_->soundPlayer->Play(definition.sound.ToStdString(), 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);
		}
	}

	// A banner playing its outro still counts, as it stays in shown_ until Update finds it closed.
	bool BannerHandler::IsBannerShown(mapped_const_string_ref definition) const
	{
		const auto queued = [&](const BannerRequest& request) { return request.definition == definition; };
		const auto shown = [&](const std::shared_ptr<BannerUI>& banner) { return banner->definitionName == definition; };
		return std::any_of(queue_.begin(), queue_.end(), queued) || std::any_of(shown_.begin(), shown_.end(), shown);
	}

	void BannerHandler::HideBanner(mapped_const_string_ref definition)
	{
		std::erase_if(queue_, [&](const BannerRequest& request) { return request.definition == definition; });
		for (const std::shared_ptr<BannerUI>& banner : shown_)
		{
			// With the time at zero the banner's next idle update plays the outro, so one still in
			// its intro finishes that first. Banners already leaving keep their negative time,
			// which stops Show from giving them a new life.
			if (banner->definitionName == definition && banner->remainingTime >= 0.0f)
				banner->remainingTime = 0.0f;
		}
	}

	void BannerHandler::HideAllBanners()
	{
		// The shown banners hold their channels until their outros end, so a request made right
		// after this may still have to wait.
		queue_.clear();
		for (const std::shared_ptr<BannerUI>& banner : shown_)
		{
			if (banner->remainingTime >= 0.0f)
				banner->remainingTime = 0.0f;
		}
	}

	bool BannerHandler::IsHiddenNow(const BannerUI& banner) const
	{
		return hud_ && banner.definition->hideInCutscenes && hud_->playerInputFrozen && hud_->hideBanners;
	}

	void BannerHandler::Update(float dt)
	{
		bool removed = false;
		UpdateContext step{dt, 0.0};
		for (std::size_t i = 0; i < shown_.size();)
		{
			BannerUI& banner = *shown_[i];
			if (IsHiddenNow(banner))
			{
				// A hidden banner is frozen, not dropped: its animation and life wait, and it goes
				// on holding its channel.
				++i;
				continue;
			}
			banner.Update(step);
			if (banner.closed)
			{
				shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
				removed = true;
				continue;
			}
			++i;
		}
		for (const std::shared_ptr<ParticleEffect>& effect : effects_)
			effect->Update(dt);
		std::erase_if(effects_, [](const std::shared_ptr<ParticleEffect>& effect) { return effect->IsFinished(); });
		// Left until the loop is over because ProcessQueue appends to shown_; the banners it
		// brings up get their first update in the next step.
		if (removed)
			ProcessQueue();
	}

	void BannerHandler::Draw(DrawContext& context, std::int32_t layer)
	{
		if (context.viewIndex == 0 && !effects_.empty() && context.quadBatch)
		{
			GenericBatch& batch = *context.quadBatch;
			// The blend mode is fixed at Begin, so the caller's open batch is ended here and a
			// normal one is opened again afterwards for the banners and the caller.
			batch.End();
			batch.Begin(fpMatrix4::Identity(), AdditiveBlend);
			for (const std::shared_ptr<ParticleEffect>& effect : effects_)
				effect->Draw(batch);
			batch.End();
			batch.Begin(fpMatrix4::Identity(), NormalBlend);
		}
		for (const std::shared_ptr<BannerUI>& banner : shown_)
		{
			if (static_cast<std::int32_t>(banner->definition->layer) == layer && !IsHiddenNow(*banner))
				banner->Draw(context);
		}
	}
}
