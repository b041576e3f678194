/*
 * Builds frames from pieces with made-up GL names, draws them into a recording batch and checks
 * the quads: their order, place, colour and texture coordinates, and the texture run each one
 * falls into. MakeFrame and FillPieces prepare a frame, DrawFrame turns it into a Drawn, and
 * ExpectBox compares one quad with the edges expected. Pieces are numbered row by row from the top
 * left, and FillPieces gives piece i the name i + 1, so a run's name tells which piece a quad
 * shows. Other tests pass a loader that records the names asked for.
 */
#include "Common/Graphics/Frame.h"

#include "Common/Graphics/GenericBatch.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::RecordingTextureBatch;

		// A physical texture that never reached OpenGL: its name is cleared
		// before it is deleted, so no GL call is made.
		std::shared_ptr<PhysicalTexture> MakePhysical(std::uint32_t glName, fpVector2 size, std::int32_t repeatU = 0,
			std::int32_t repeatV = 0)
		{
			std::shared_ptr<PhysicalTexture> texture(new PhysicalTexture, [](PhysicalTexture* p) {
				p->glName = 0;
				delete p;
			});
			texture->name = "piece";
			texture->size = size;
			// Turns pixels into texture coordinates: on a page 64 wide, pixel 16 lies at u = 0.25.
			// A size of zero must not be passed, as it would divide by zero.
			texture->texelScale = {1.0f / size.x, 1.0f / size.y};
			texture->glName = glName;
			texture->sampling.repeatU = repeatU;
			texture->sampling.repeatV = repeatV;
			return texture;
		}

		Texture MakeTexture(std::uint32_t glName, float width, float height)
		{
			return Texture(MakePhysical(glName, {width, height}));
		}

		// Every piece its own 8 by 8 texture, GL names 1 to 9 by piece index.
		void FillPieces(Frame& frame, float size = 8.0f)
		{
			// Names start at 1 because 0 is no texture in OpenGL, and DrawFrame uses 0 for a quad
			// without a run. The centre, piece 4, becomes name 5.
			for (std::int32_t i = 0; i < Frame::PieceCount; ++i)
				frame.pieces[i] = MakeTexture(static_cast<std::uint32_t>(i + 1), size, size);
		}

		Frame MakeFrame(const fpRect& rect, Color32 color = Color32::White(), std::int32_t mode = 0)
		{
			// The pieces are left for the test to fill, with FillPieces or one by one; a frame
			// drawn before that has no centre and gives no quads.
			return Frame(FrameTextureLoader(), color, "", rect, mode);
		}

		// Holds four edges, not a position and a size: the rectangle {100, 100, 50, 20} is the box
		// {100, 100, 150, 120}.
		struct Box
		{
			float left;
			float top;
			float right;
			float bottom;
		};

		Box BoxOf(const CommonBatchQuad& quad)
		{
			// Vertices 0 and 3 are opposite corners, top-left and bottom-right, and so give all
			// four edges.
			return {quad.vertices[0].x, quad.vertices[0].y, quad.vertices[3].x, quad.vertices[3].y};
		}

		void ExpectBox(const CommonBatchQuad& quad, const Box& expected, const std::string& what)
		{
			// Corners in the batch's order: top-left, bottom-left, top-right, bottom-right.
			EXPECT_FLOAT_EQ(quad.vertices[0].x, expected.left) << what;
			EXPECT_FLOAT_EQ(quad.vertices[0].y, expected.top) << what;
			EXPECT_FLOAT_EQ(quad.vertices[1].x, expected.left) << what;
			EXPECT_FLOAT_EQ(quad.vertices[1].y, expected.bottom) << what;
			EXPECT_FLOAT_EQ(quad.vertices[2].x, expected.right) << what;
			EXPECT_FLOAT_EQ(quad.vertices[2].y, expected.top) << what;
			EXPECT_FLOAT_EQ(quad.vertices[3].x, expected.right) << what;
			EXPECT_FLOAT_EQ(quad.vertices[3].y, expected.bottom) << what;
		}

		// The quads a frame appends, with the GL name of each one's run.
		struct Drawn
		{
			std::vector<CommonBatchQuad> quads;
			// Runs parallel to quads: names[i] belongs to quads[i]. The names are copied out
			// because the batch does not outlive DrawFrame.
			std::vector<std::uint32_t> names;
		};

		// The default capacity of 64 is well above the nine quads a frame has at most, so nothing
		// is dropped unless a test asks for a smaller batch.
		Drawn DrawFrame(const Frame& frame, std::uint32_t capacity = 64)
		{
			RecordingTextureBatch batch(capacity);
			batch.Begin();
			frame.Draw(batch);
			Drawn drawn;
			drawn.quads = batch.Quads();
			const std::vector<TextureRun>& runs = batch.GetRuns();
			for (std::uint32_t quad = 0; quad < drawn.quads.size(); ++quad)
			{
				std::uint32_t name = 0;
				// A run reaches from its first quad to the start of the next run, and runs are in
				// rising order, so the last one that starts at or before the quad is its own. With
				// runs starting at 0 and 3, quad 2 belongs to the first.
				for (const TextureRun& run : runs)
					if (run.first <= quad)
						name = run.texture->glName;
				drawn.names.push_back(name);
			}
			EXPECT_TRUE(batch.Draws().empty()) << "a frame writes its quads directly, not as records";
			return drawn;
		}
	}

	TEST(FrameTest, NinePiecesSitAroundTheInnerRectangleInDrawingOrder)
	{
		// The rectangle is the inside of the frame: it spans 100 to 150 and 100 to 120, and the
		// 8-pixel border lies outside it, from 92 to 158 and 92 to 128.
		Frame frame = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f}, Color32{10, 20, 30, 255});
		FillPieces(frame);
		const Drawn drawn = DrawFrame(frame);

		struct Case
		{
			std::int32_t piece;
			Box box;
		};
		// Listed in drawing order: the centre, then the four edges, then the four corners. Later
		// tests pick quads by these positions, such as quad 2 for the left edge and quad 5 for the
		// top-left corner.
		const Case cases[] = {
			{Frame::Centre, {100, 100, 150, 120}},
			{Frame::Top, {100, 92, 150, 100}},
			{Frame::Left, {92, 100, 100, 120}},
			{Frame::Right, {150, 100, 158, 120}},
			{Frame::Bottom, {100, 120, 150, 128}},
			{Frame::TopLeft, {92, 92, 100, 100}},
			{Frame::TopRight, {150, 92, 158, 100}},
			{Frame::BottomLeft, {92, 120, 100, 128}},
			{Frame::BottomRight, {150, 120, 158, 128}},
		};
		// Must stop the test on failure, since the loop indexes the quads by the number of cases.
		ASSERT_EQ(drawn.quads.size(), std::size(cases));
		for (std::size_t i = 0; i < std::size(cases); ++i)
		{
			const std::string what = "quad " + std::to_string(i);
			ExpectBox(drawn.quads[i], cases[i].box, what);
			EXPECT_EQ(drawn.names[i], static_cast<std::uint32_t>(cases[i].piece + 1)) << what;
			for (const CommonBatchVertexFormat& vertex : drawn.quads[i].vertices)
			{
				EXPECT_EQ(vertex.colour.ToUInt32(), frame.color.ToUInt32()) << what;
				EXPECT_EQ(vertex.z, 0.0f) << what;
			}
			// Natural size everywhere here: every piece shows its whole texture.
			EXPECT_FLOAT_EQ(drawn.quads[i].vertices[0].u, 0.0f) << what;
			EXPECT_FLOAT_EQ(drawn.quads[i].vertices[0].v, 0.0f) << what;
		}
		// The corners are never stretched or cut.
		EXPECT_FLOAT_EQ(drawn.quads[5].vertices[3].u, 1.0f);
		EXPECT_FLOAT_EQ(drawn.quads[5].vertices[3].v, 1.0f);
	}

	TEST(FrameTest, OnlyAnOpaqueFrameOverlapsItsSeams)
	{
		struct Case
		{
			bool overlapSeams;
			std::uint8_t alpha;
			Box centre;
			Box top;
			Box left;
		};
		// With overlap the centre grows by 3 on every side, to 97 and 153 across and 97 and 123
		// down, and each edge grows by 3 at both ends but keeps its thickness. At alpha 254 that
		// must not happen: where two translucent pieces overlap, the blending would be applied
		// twice and the seam would show.
		const Case cases[] = {
			{true, 255, {97, 97, 153, 123}, {97, 92, 153, 100}, {92, 97, 100, 123}},
			{true, 254, {100, 100, 150, 120}, {100, 92, 150, 100}, {92, 100, 100, 120}},
			{false, 255, {100, 100, 150, 120}, {100, 92, 150, 100}, {92, 100, 100, 120}},
		};
		for (const Case& c : cases)
		{
			const std::string what = "overlap " + std::to_string(c.overlapSeams) + " alpha " + std::to_string(c.alpha);
			Frame frame = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f}, Color32{c.alpha, c.alpha, c.alpha, c.alpha});
			frame.overlapSeams = c.overlapSeams;
			FillPieces(frame);
			const Drawn drawn = DrawFrame(frame);
			ASSERT_EQ(drawn.quads.size(), 9u) << what;
			ExpectBox(drawn.quads[0], c.centre, what + " centre");
			ExpectBox(drawn.quads[1], c.top, what + " top");
			ExpectBox(drawn.quads[2], c.left, what + " left");
			// The corners stay where they are.
			ExpectBox(drawn.quads[5], {92, 92, 100, 100}, what + " top-left");
		}
	}

	TEST(FrameTest, LongEdgesAreCutAndRepeatingPiecesRepeatWholeTimes)
	{
		// Each case puts one edge or the centre of the given region (on a page
		// of the given size) over a rectangle of 10 by 10 or 80 by 80 and reads
		// the far texture coordinate along the stretched direction.
		struct Case
		{
			const char* what;
			std::int32_t piece;
			fpVector2 page;
			// Region of the page that the piece shows, in pixels; it may be smaller than the page,
			// as in an atlas.
			fpRect region;
			std::int32_t repeatU;
			std::int32_t repeatV;
			// Side of the square rectangle, so the same number serves for horizontal and vertical
			// pieces.
			float length;
			// Expected far coordinates, at the bottom-right corner; a value above 1 means that the
			// texture repeats.
			float u1;
			float v1;
		};
		const Case cases[] = {
			// Shows only the first 10 of its 16 pixels.
			{"top edge cut", Frame::Top, {16, 8}, {0, 0, 16, 8}, 0, 0, 10, 10.0f / 16.0f, 1.0f},
			{"bottom edge cut", Frame::Bottom, {16, 8}, {0, 0, 16, 8}, 0, 0, 10, 10.0f / 16.0f, 1.0f},
			{"left edge cut", Frame::Left, {8, 16}, {0, 0, 8, 16}, 0, 0, 10, 1.0f, 10.0f / 16.0f},
			{"right edge cut", Frame::Right, {8, 16}, {0, 0, 8, 16}, 0, 0, 10, 1.0f, 10.0f / 16.0f},
			// The cut starts at the region, not at the page's edge.
			{"atlas edge cut", Frame::Top, {64, 64}, {16, 32, 16, 8}, 0, 0, 10, 26.0f / 64.0f, 40.0f / 64.0f},
			// Shorter than the length: squeezed to fit as a whole.
			{"short edge", Frame::Top, {8, 8}, {0, 0, 8, 8}, 0, 0, 80, 1.0f, 1.0f},
			// 80 / 32 = 2.5: three whole copies.
			{"repeating centre", Frame::Centre, {32, 32}, {0, 0, 32, 32}, 1, 0, 80, 3.0f, 1.0f},
			{"centre repeating down", Frame::Centre, {32, 32}, {0, 0, 32, 32}, 0, 1, 80, 1.0f, 3.0f},
			{"clamped centre", Frame::Centre, {32, 32}, {0, 0, 32, 32}, 0, 0, 80, 1.0f, 1.0f},
			{"repeating top edge", Frame::Top, {32, 8}, {0, 0, 32, 8}, 1, 0, 80, 3.0f, 1.0f},
			// An edge repeats only along its own length.
			{"top edge repeating down", Frame::Top, {32, 8}, {0, 0, 32, 8}, 0, 1, 80, 1.0f, 1.0f},
			{"repeating left edge", Frame::Left, {8, 32}, {0, 0, 8, 32}, 0, 1, 80, 1.0f, 3.0f},
		};
		for (const Case& c : cases)
		{
			Frame frame = MakeFrame({0.0f, 0.0f, c.length, c.length});
			FillPieces(frame);
			// Name 100 is used by no other piece, as FillPieces gives out 1 to 9, so the quad
			// under test can be found by its name alone.
			frame.pieces[c.piece] =
				Texture(MakePhysical(100, c.page, c.repeatU, c.repeatV), c.region, const_string_range("piece"));
			const Drawn drawn = DrawFrame(frame);
			ASSERT_EQ(drawn.quads.size(), 9u) << c.what;
			std::size_t index = 0;
			// All nine pieces were drawn, so name 100 is among them and the search ends inside the
			// list.
			while (drawn.names[index] != 100)
				++index;
			const CommonBatchQuad& quad = drawn.quads[index];
			// The near corner stays at the start of the region whether the piece is cut, squeezed
			// or repeated; only the far corner moves.
			EXPECT_FLOAT_EQ(quad.vertices[0].u, c.region.x / c.page.x) << c.what;
			EXPECT_FLOAT_EQ(quad.vertices[0].v, c.region.y / c.page.y) << c.what;
			EXPECT_FLOAT_EQ(quad.vertices[3].u, c.u1) << c.what;
			EXPECT_FLOAT_EQ(quad.vertices[3].v, c.v1) << c.what;
			// Vertex 2 shares the right side with vertex 3, and vertex 1 shares the bottom with
			// it, so the quad's coordinates stay a rectangle.
			EXPECT_FLOAT_EQ(quad.vertices[2].u, c.u1) << c.what;
			EXPECT_FLOAT_EQ(quad.vertices[1].v, c.v1) << c.what;
			// Whatever the texture does, the piece covers its place.
			const Box box = BoxOf(quad);
			// Top and bottom edges span the rectangle across, left and right edges span it down,
			// and the centre does both. The other direction of an edge is its own thickness and is
			// not checked.
			if (c.piece == Frame::Top || c.piece == Frame::Bottom || c.piece == Frame::Centre)
			{
				EXPECT_FLOAT_EQ(box.right - box.left, c.length) << c.what;
			}
			if (c.piece == Frame::Left || c.piece == Frame::Right || c.piece == Frame::Centre)
			{
				EXPECT_FLOAT_EQ(box.bottom - box.top, c.length) << c.what;
			}
		}
	}

	TEST(FrameTest, FlipVerticalTurnsEveryPieceInItsOwnPlace)
	{
		Frame frame = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f});
		FillPieces(frame);
		// A cut edge too: the cut applies before the flip.
		frame.pieces[Frame::Left] = MakeTexture(4, 8, 32);
		const Drawn upright = DrawFrame(frame);
		frame.flipVertical = true;
		// The same frame is drawn twice with only the flag changed, so any difference between the
		// two drawings comes from the flip.
		const Drawn flipped = DrawFrame(frame);
		ASSERT_EQ(upright.quads.size(), 9u);
		ASSERT_EQ(flipped.quads.size(), 9u);
		for (std::size_t i = 0; i < 9; ++i)
			for (int v = 0; v < 4; ++v)
			{
				const CommonBatchVertexFormat& a = upright.quads[i].vertices[v];
				// Vertices are ordered top-left, bottom-left, top-right, bottom-right, so v ^ 1
				// exchanges 0 with 1 and 2 with 3: the other end of the same side.
				const CommonBatchVertexFormat& b = flipped.quads[i].vertices[v ^ 1];
				const std::string what = "quad " + std::to_string(i) + " vertex " + std::to_string(v);
				EXPECT_EQ(flipped.quads[i].vertices[v].x, a.x) << what;
				EXPECT_EQ(flipped.quads[i].vertices[v].y, a.y) << what;
				EXPECT_EQ(flipped.quads[i].vertices[v].u, a.u) << what;
				// Top and bottom vertices exchange their v.
				EXPECT_EQ(b.v, a.v) << what;
			}
		// Quad 2 is the left edge, 32 high on a side of 20. The cut keeps the first 20 rows, v
		// from 0 to 20 / 32, and the flip then puts 20 / 32 at the top. Flipping before the cut
		// would show the last rows instead.
		EXPECT_FLOAT_EQ(flipped.quads[2].vertices[0].v, 20.0f / 32.0f);
		EXPECT_FLOAT_EQ(flipped.quads[2].vertices[1].v, 0.0f);
	}

	TEST(FrameTest, StripIsCentredVerticallyAndDrawsOnlyItsThreePieces)
	{
		std::vector<std::string> loaded;
		// Names are given in loading order, which for a strip is left end, centre, right end: 1, 2
		// and 3.
		std::uint32_t nextName = 1;
		const FrameTextureLoader load = [&](const std::string& name) {
			loaded.push_back(name);
			// The left end 20 high; the others 8 by 8.
			return name == "Ui/strip4" ? MakeTexture(nextName++, 12, 20) : MakeTexture(nextName++, 8, 8);
		};
		const Frame frame(load, Color32::White(), "Ui/strip", {100.0f, 100.0f, 50.0f, 40.0f}, Frame::StripMode);
		// A strip keeps the numbers of the middle row of a nine-piece frame, so its files end in
		// 4, 5 and 6.
		EXPECT_EQ(loaded, (std::vector<std::string>{"Ui/strip4", "Ui/strip5", "Ui/strip6"}));
		for (std::int32_t piece : {0, 1, 2, 6, 7, 8})
			EXPECT_TRUE(frame.pieces[piece].IsEmpty()) << piece;

		const Drawn drawn = DrawFrame(frame);
		ASSERT_EQ(drawn.quads.size(), 3u);
		// Centre, left end, right end; 10 below the rectangle's top, 20 high.
		ExpectBox(drawn.quads[0], {100, 110, 150, 130}, "centre");
		// The left end sets the height for all three: 20 within a rectangle 40 high leaves (40 -
		// 20) / 2 = 10 above, so the strip starts at 110. Its width of 12 puts its left side at
		// 88.
		ExpectBox(drawn.quads[1], {88, 110, 100, 130}, "left end");
		ExpectBox(drawn.quads[2], {150, 110, 158, 130}, "right end");
		// The centre is drawn first although it was loaded second, hence 2 before 1.
		EXPECT_EQ(drawn.names, (std::vector<std::uint32_t>{2, 1, 3}));
	}

	TEST(FrameTest, NinePieceFramesLoadTheirPiecesByNumber)
	{
		std::vector<std::string> loaded;
		// The name is recorded before the texture is made, so the count gives the first piece the
		// GL name 1.
		const FrameTextureLoader load = [&](const std::string& name) {
			loaded.push_back(name);
			return MakeTexture(static_cast<std::uint32_t>(loaded.size()), 8, 8);
		};

		const Frame nine(load, Color32::White(), "Ui/box", {0, 0, 10, 10}, 0);
		EXPECT_EQ(loaded, (std::vector<std::string>{"Ui/box1", "Ui/box2", "Ui/box3", "Ui/box4", "Ui/box5",
							  "Ui/box6", "Ui/box7", "Ui/box8", "Ui/box9"}));
		// File number, loading order and piece index go together: piece 0 comes from "Ui/box1".
		for (std::uint32_t piece = 0; piece < 9; ++piece)
			EXPECT_EQ(nine.pieces[piece].physical->glName, piece + 1);

		// Any mode but the strip has nine pieces.
		loaded.clear();
		const Frame other(load, Color32::White(), "Ui/box", {0, 0, 10, 10}, 7);
		EXPECT_EQ(loaded.size(), 9u);

		loaded.clear();
		const FrameCustomCorners custom(load, Color32::White(), "Ui/box", {0, 0, 10, 10});
		EXPECT_EQ(custom.mode, 0);
		// The nine ordinary pieces load first, then the four custom corners, which carry the
		// number of the corner they replace and a "c".
		EXPECT_EQ(loaded, (std::vector<std::string>{"Ui/box1", "Ui/box2", "Ui/box3", "Ui/box4", "Ui/box5",
							  "Ui/box6", "Ui/box7", "Ui/box8", "Ui/box9", "Ui/box1c", "Ui/box3c", "Ui/box7c",
							  "Ui/box9c"}));

		loaded.clear();
		// A frame without a name must not call the loader at all, or it would ask for files called
		// "1", "2" and so on.
		const Frame unnamed(load, Color32::White(), "", {0, 0, 10, 10}, 0);
		const FrameCustomCorners unnamedCustom(load, Color32::White(), "", {0, 0, 10, 10});
		EXPECT_TRUE(loaded.empty());
	}

	TEST(FrameTest, CustomCornersSwapOnceAndBack)
	{
		std::map<std::string, std::uint32_t> names;
		const FrameTextureLoader load = [&](const std::string& name) {
			// The id is taken before the name goes into the map, so the first texture is 1. The
			// frame loads c1 to c9 as 1 to 9 and its custom corners as 10 to 13.
			const auto id = static_cast<std::uint32_t>(names.size() + 1);
			names[name] = id;
			return MakeTexture(id, 8, 8);
		};
		FrameCustomCorners frame(load, Color32::White(), "c", {0, 0, 10, 10});
		// Corners are counted 0 to 3 in the flags, but sit at pieces 0, 2, 6 and 8.
		const std::int32_t cornerPieces[4] = {0, 2, 6, 8};
		const char* plain[4] = {"c1", "c3", "c7", "c9"};
		const char* custom[4] = {"c1c", "c3c", "c7c", "c9c"};

		struct Step
		{
			bool flags[4];
			bool swapped[4];
		};
		// All steps act on one frame, each starting from the state the last one left. The flags
		// name the state wanted, not a change: in the fourth step corner 0 goes back, corner 1
		// swaps in, corner 2 stays swapped and corner 3 goes back.
		const Step steps[] = {
			{{true, false, false, false}, {true, false, false, false}},
			// The same again changes nothing.
			{{true, false, false, false}, {true, false, false, false}},
			{{true, false, true, true}, {true, false, true, true}},
			{{false, true, true, false}, {false, true, true, false}},
			{{false, false, false, false}, {false, false, false, false}},
		};
		int stepIndex = 0;
		for (const Step& step : steps)
		{
			frame.SetCustomCorners(step.flags[0], step.flags[1], step.flags[2], step.flags[3]);
			for (int corner = 0; corner < 4; ++corner)
			{
				const std::string what = "step " + std::to_string(stepIndex) + " corner " + std::to_string(corner);
				const char* inPieces = step.swapped[corner] ? custom[corner] : plain[corner];
				// A swap exchanges two textures, so the one not on show must be waiting in
				// customCorners; otherwise it could not be brought back.
				const char* aside = step.swapped[corner] ? plain[corner] : custom[corner];
				EXPECT_EQ(frame.cornerSwapped[corner], step.swapped[corner]) << what;
				EXPECT_EQ(frame.pieces[cornerPieces[corner]].physical->glName, names.at(inPieces)) << what;
				EXPECT_EQ(frame.customCorners[corner].physical->glName, names.at(aside)) << what;
			}
			++stepIndex;
		}

		// Through the base, and a plain frame ignores it.
		Frame& base = frame;
		base.SetCustomCorners(true, true, true, true);
		// After the last step every corner was plain, so finding c9c here shows that the call
		// through the base reached the derived class.
		EXPECT_EQ(frame.pieces[8].physical->glName, names.at("c9c"));
		Frame plainFrame(load, Color32::White(), "p", {0, 0, 10, 10}, 0);
		const std::uint32_t before = plainFrame.pieces[0].physical->glName;
		plainFrame.SetCustomCorners(true, true, true, true);
		EXPECT_EQ(plainFrame.pieces[0].physical->glName, before);
	}

	TEST(FrameTest, MissingPiecesLeaveOutTheirQuads)
	{
		Frame noCentre = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f});
		FillPieces(noCentre);
		noCentre.pieces[Frame::Centre] = Texture();
		// Without a centre nothing is drawn, not even the eight pieces that are there.
		EXPECT_TRUE(DrawFrame(noCentre).quads.empty());

		Frame stripWithoutLeftEnd = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f}, Color32::White(), Frame::StripMode);
		FillPieces(stripWithoutLeftEnd);
		stripWithoutLeftEnd.pieces[Frame::Left] = Texture();
		// A strip takes its height from the left end, so that piece is as necessary as the centre.
		EXPECT_TRUE(DrawFrame(stripWithoutLeftEnd).quads.empty());

		// Any other missing piece is only absent from the border.
		Frame noCorner = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f});
		FillPieces(noCorner);
		noCorner.pieces[Frame::TopLeft] = Texture();
		noCorner.pieces[Frame::Bottom] = Texture();
		const Drawn drawn = DrawFrame(noCorner);
		// Seven names remain of the usual order 5, 2, 4, 6, 8, 1, 3, 7, 9: the bottom edge (8) and
		// the top-left corner (1) drop out and the others keep their places.
		EXPECT_EQ(drawn.names, (std::vector<std::uint32_t>{5, 2, 4, 6, 3, 7, 9}));
	}

	TEST(FrameTest, FullBatchDropsTheRemainingQuadsWithoutRuns)
	{
		Frame frame = MakeFrame({100.0f, 100.0f, 50.0f, 20.0f});
		FillPieces(frame);
		// Room for four quads: the centre and the top, left and right edges fit, the bottom edge
		// and all corners do not.
		RecordingTextureBatch batch(4);
		batch.Begin();
		frame.Draw(batch);
		EXPECT_EQ(batch.GetCount(), 4u);
		ASSERT_EQ(batch.GetRuns().size(), 4u);
		// The last run starts at quad 3, the right edge, whose name is 5 + 1 = 6. A run opened for
		// a dropped quad would start at 4, where there is nothing to draw.
		EXPECT_EQ(batch.GetRuns().back().first, 3u);
		EXPECT_EQ(batch.GetRuns().back().texture->glName, 6u);

		// Pieces from one atlas page share a run.
		Frame paged = MakeFrame({0.0f, 0.0f, 10.0f, 10.0f});
		const std::shared_ptr<PhysicalTexture> page = MakePhysical(42, {64, 64});
		// Nine regions of one page, side by side at x = 0, 8 and so on up to 64; only the shared
		// physical texture matters here.
		for (std::int32_t i = 0; i < Frame::PieceCount; ++i)
			paged.pieces[i] = Texture(page, {8.0f * static_cast<float>(i), 0, 8, 8}, const_string_range("piece"));
		RecordingTextureBatch pageBatch(64);
		pageBatch.Begin();
		paged.Draw(pageBatch);
		EXPECT_EQ(pageBatch.GetCount(), 9u);
		// A new run starts only when the texture changes, so one page needs a single run for all
		// nine quads.
		EXPECT_EQ(pageBatch.GetRuns().size(), 1u);
	}
}
