#pragma once

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/AssetHandler.h"
#include "Posix/Engine/FileHandler.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/Thread.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "Support/DefinitionParsing.h"
#include "Support/GLTestContext.h"
#include "Support/PngWriter.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingSoundPlayer.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::test
{
	// The HUD parts over a test world: a bundle of the test's own with the
	// program's shaders and the minimap's pictures ("tile_size" 4 pixels wide,
	// so a tile is 4 pixels), a texture handler over it, the game's menu
	// components, a level definition of known map colours and a small GL
	// target to draw into.
	class HudFixture : public SimulatorTestWorld
	{
	protected:
		static constexpr int TileScale = 4;

		static void SetUpTestSuite()
		{
			SimulatorTestWorld::SetUpTestSuite();
			// The upgrade the minimap follows; the table keeps it for the process.
			static const bool upgrades = [] {
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(),
							  "<UpgradeDefinitions><Upgrade Name=\"minimap.mineral_detector\"><Tier/></Upgrade>"
							  "</UpgradeDefinitions>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)upgrades;
		}

		HudFixture()
		{
			Thread::Init();
			std::filesystem::create_directories(root_.Path() / "Bundle");
			std::filesystem::copy(std::filesystem::path(VEK_BUNDLE_DIR) / "Shaders", root_.Path() / "Bundle" / "Shaders",
				std::filesystem::copy_options::recursive);
			WritePng("Textures/Minimap/tile_size", TileScale, TileScale);
			WritePng("Textures/Minimap/white_tile_padded", 8, 8);
			WritePng("Textures/Minimap/icon", 2, 2);
			WritePng("Textures/error", 2, 2);
			root_.Write("Bundle/Definitions/textures.xml",
				"<TextureDefinitions><Rule Pattern=\"*\" TexFilter=\"nearest\"/></TextureDefinitions>");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			VertexBufferPool::Shutdown();
			VertexBufferPool::Init();
			gl_.Bind();
			assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());

			level_.minimapOpenColor = Color4{0.0f, 1.0f, 0.0f, 1.0f};
			level_.minimapFOWColor = Color4{0.0f, 0.0f, 0.0f, 1.0f};
			level_.minimapBedrockColor = Color4{1.0f, 0.0f, 0.0f, 1.0f};
			level_.minimapResourceColor = Color4{0.0f, 0.0f, 1.0f, 1.0f};
			level_.cameraClamp = 15;
			Level().currentLevel = &level_;
			Level().tileFlags.Resize({16, 8});

			SystemComponents system;
			system.assetHandler = assets_.get();
			system.soundPlayer = sounds_;
			components_ = std::make_shared<GameComponents>(
				system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
			log_.Sink().Clear();
		}

		~HudFixture() override
		{
			components_.reset();
			assets_.reset();
			TextureDefinitions::Clear();
			VertexBufferPool::Shutdown();
			glUseProgram(0);
			ShaderCache::Purge();
			MiniMapRenderer::Switches::ResetAll();
			Level().currentLevel = nullptr;
		}

		void WritePng(const std::string& name, int width, int height)
		{
			const std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 255);
			root_.Write("Bundle/" + name + ".png",
				EncodePng(PngImage::FromBytes(uint32_t(width), uint32_t(height), PngColor::RGBA, pixels)));
		}

		// A minimap widget at the rectangle (pixels).
		std::shared_ptr<MiniMapRenderer> MakeMap(const fpRect& rect = {8.0f, 8.0f, 40.0f, 24.0f})
		{
			auto map = std::make_shared<MiniMapRenderer>(*components_, nullptr, MenuProperties(), SpriteRef());
			map->PlaceAtAbsoluteRect(rect);
			return map;
		}

		static UpdateContext Tick(float dt = 0.1f) { return UpdateContext{dt, 0.0}; }

		// The draw context's scissor over the render target: a rectangle in
		// top-down pixels, or none to switch the test off.
		void Scissor(const std::optional<fpRect>& rect) const
		{
			if (!rect)
			{
				glDisable(GL_SCISSOR_TEST);
				return;
			}
			glEnable(GL_SCISSOR_TEST);
			glScissor(GLint(rect->x), GLint(float(gl_.Height()) - rect->y - rect->height), GLsizei(rect->width),
				GLsizei(rect->height));
		}

		LogCapture log_;
		TempFolder root_;
		GLTestContext gl_{64, 64};
		std::unique_ptr<AssetHandler> assets_;
		std::shared_ptr<RecordingSoundPlayer> sounds_ = std::make_shared<RecordingSoundPlayer>();
		std::shared_ptr<GameComponents> components_;
		LevelDefinition level_;
	};
}
