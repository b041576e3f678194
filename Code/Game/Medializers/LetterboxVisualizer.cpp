#include "Game/Medializers/LetterboxVisualizer.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/MathTools.h"
#include "Game/Definitions/Constants.h"

#include <algorithm>
#include <string>

namespace vek
{
	LetterboxVisualizer::LetterboxVisualizer(TextureHandler* textures)
	{
		const Constants* constants = Constants::Current;
		// Loaded here: nothing else asks for the bars' picture, and a lookup of
		// one not yet loaded would give the error picture.
		if (textures && constants && !constants->letterboxTexture.empty())
			texture = textures->LoadTexture(const_string_range(constants->letterboxTexture.c_str()));
	}

	void LetterboxVisualizer::Update(float dt)
	{
		const Constants* constants = Constants::Current;
		const float easeTime = constants ? constants->letterboxing.easeTime : 0.0f;
		if (on)
		{
			// Only while easing in: once in, the bars keep the shape they
			// came with.
			if (time < easeTime)
			{
				time = std::min(time + dt, easeTime);
				if (constants)
					aspect = constants->letterboxing.aspectRatio;
			}
		}
		else
			time = std::max(time - dt, 0.0f);
	}

	void LetterboxVisualizer::Draw(DrawContext& frame) const
	{
		if (frame.viewIndex != 0 || time <= 0.0f)
			return;
		const Constants* constants = Constants::Current;
		const float easeTime = constants ? constants->letterboxing.easeTime : 0.0f;
		// A picture of no width or a flat one has no shape to frame.
		if (easeTime <= 0.0f || aspect <= 0.0f)
			return;
		const Viewport viewport = frame.GetViewport();
		const fpRect& r = viewport.fillRect;
		const float fullWidth = viewport.fillSize.x;
		const float fullHeight = viewport.fillSize.y;
		const SettingsHandler* settings = SettingsHandler::Instance();
		const float safeArea = settings ? settings->GetFloat("Screen.SafeAreaScale") : 0.0f;
		const float cover = MathTools::Round((fullHeight - fullWidth / aspect + r.height * safeArea) * 0.5f);
		const float left = 1.0f - std::min(time / easeTime, 1.0f);
		const float t = 1.0f - left * left;
		const float h = t * cover;
		// A view wider than the picture gets bars of no or negative height.
		if (t <= 0.0f || h <= 0.0f)
			return;
		const fpVector2 topA{r.x, r.y};
		const fpVector2 topB{r.x + r.width, r.y + h};
		const fpVector2 bottomA{r.x, r.y + r.height - h};
		const fpVector2 bottomB{r.x + r.width, r.y + r.height};
		if (texture.physical && frame.quadBatch)
		{
			GenericBatch& batch = *frame.quadBatch;
			// Drawn with the caller's batch when it is open, else in one of its own.
			const bool own = !batch.IsOpen();
			if (own)
				batch.Begin(fpMatrix4::Identity(), 1);
			const float tw = texture.physical->size.x;
			const float th = texture.physical->size.y;
			batch.SetTexture(texture);
			CommonBatchQuad::Set(0.0f, 0.0f, r.width / tw, h / th, topA, topB, 0.0f, *batch.NextQuad());
			CommonBatchQuad::Set(0.0f, 1.0f - h / th, r.width / tw, 1.0f, bottomA, bottomB, 0.0f, *batch.NextQuad());
			if (own)
				batch.End();
			return;
		}
		if (!frame.primitiveBatch)
			return;
		frame.primitiveBatch->Begin(1, fpMatrix4::Identity());
		frame.primitiveBatch->AddRect({topA.x, topA.y, r.width, h}, Color32::Black());
		frame.primitiveBatch->AddRect({bottomA.x, bottomA.y, r.width, h}, Color32::Black());
		frame.primitiveBatch->End();
	}
}
