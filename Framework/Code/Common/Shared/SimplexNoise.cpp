/*
 * Computes gradient noise by adding up, for each corner of the simplex around the point, a falloff
 * times the dot product of a hashed gradient and the offset from that corner. The functions turn
 * away unusable inputs, find the cell (through a skewed grid in 2D and 3D), hash each corner's
 * integer coordinates through the permutation table and scale the sum. The tables are constant and
 * nothing is kept between calls, so calls may come in any order.
 */
#include "Common/Shared/SimplexNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace vek
{
	namespace
	{
		// The classic 256-entry permutation of the noise lattice.
		constexpr uint8_t basePermutation[256] = {
			151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
			140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
			247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
			57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
			74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
			60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
			65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
			200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
			52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
			207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
			119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
			129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
			218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
			81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
			184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
			222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180};

		// Repeated twice so that perm[i + perm[j]] with i, j in 0..255 (plus one
		// for the far corner) never needs a second wrap.
		constexpr std::array<uint8_t, 512> MakePermutation()
		{
			std::array<uint8_t, 512> table{};
			for (int i = 0; i < 512; ++i)
				table[i] = basePermutation[i & 255];
			return table;
		}

		constexpr std::array<uint8_t, 512> perm = MakePermutation();

		// Beyond this the float has no fraction left and the cell index would
		// leave the range of int; such inputs give 0.
		constexpr float inputLimit = 1073741824.0f;

		// NaN fails this comparison as well, so it is turned away along with the infinities before
		// any cast to int.
		bool Usable(float v)
		{
			return std::fabs(v) < inputLimit;
		}

		// 0 and negative integers fall into the cell below.
		int FastFloor(float v)
		{
			return v > 0.0f ? static_cast<int>(v) : static_cast<int>(v) - 1;
		}

		// The low three bits give a slope of 1 to 8 and the fourth its sign: hash 11 gives −4x.
		float Grad1(int hash, float x)
		{
			const int h = hash & 15;
			float grad = 1.0f + float(h & 7);
			if (h & 8)
				grad = -grad;
			return grad * x;
		}

		// Eight gradients, (±1, ±2) and (±2, ±1): hash 5 gives 2x − y.
		float Grad2(int hash, float x, float y)
		{
			const int h = hash & 7;
			const float u = h < 4 ? x : y;
			const float v = h < 4 ? y : x;
			return ((h & 1) ? -u : u) + ((h & 2) ? -2.0f * v : 2.0f * v);
		}

		// The twelve cube edge directions (with four repeated to fill 16).
		float Grad3(int hash, float x, float y, float z)
		{
			const int h = hash & 15;
			const float u = h < 8 ? x : y;
			// Hashes 12 to 15 repeat 0, 9, 1 and 11: 12 gives x + y, just as 0 does.
			const float v = h < 4 ? y : (h == 12 || h == 14) ? x : z;
			return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
		}
	}

	float SimplexNoise1D(float x)
	{
		if (!Usable(x))
			return 0.0f;
		const int i0 = FastFloor(x);
		const int i1 = i0 + 1;
		// For an integer x at or below 0 this is 1, not 0; t0 and x1 are then 0, so the noise is
		// still 0.
		const float x0 = x - float(i0);
		const float x1 = x0 - 1.0f;

		// The falloff (1 − d²)⁴ reaches 0 at the neighbouring lattice point, so a corner fades out
		// before the point leaves its reach.
		float t0 = 1.0f - x0 * x0;
		t0 *= t0;
		const float n0 = t0 * t0 * Grad1(perm[i0 & 255], x0);

		float t1 = 1.0f - x1 * x1;
		t1 *= t1;
		const float n1 = t1 * t1 * Grad1(perm[i1 & 255], x1);

		// With slopes 8 and −8 at x0 = 0.5, each corner gives 0.75⁴ × 4 ≈ 1.266; the factor brings
		// their sum of 2.53 to about 1.
		return 0.395f * (n0 + n1);
	}

	float SimplexNoise2D(float x, float y)
	{
		if (!Usable(x) || !Usable(y))
			return 0.0f;
		constexpr float F2 = 0.36602540f; // (sqrt(3) - 1) / 2
		constexpr float G2 = 0.21132487f; // (3 - sqrt(3)) / 6

		// Skew into the grid of rhombi and find the cell.
		const float s = (x + y) * F2;
		const int i = FastFloor(x + s);
		const int j = FastFloor(y + s);
		const float t = float(i + j) * G2;
		// Subtracts the unskewed cell corner. For (1, 0.5), s ≈ 0.549 gives cell (1, 1) and t ≈
		// 0.423, so the offsets are about 0.423 and −0.077.
		const float x0 = x - (float(i) - t);
		const float y0 = y - (float(j) - t);

		// Which of the cell's two triangles holds the point.
		const int i1 = x0 > y0 ? 1 : 0;
		const int j1 = x0 > y0 ? 0 : 1;

		// A step along one grid axis moves 1 − G2 on that axis and −G2 on the other, hence the
		// added G2; the far corner takes both steps.
		const float x1 = x0 - float(i1) + G2;
		const float y1 = y0 - float(j1) + G2;
		const float x2 = x0 - 1.0f + 2.0f * G2;
		const float y2 = y0 - 1.0f + 2.0f * G2;

		// The mask maps negative cells into the table too (−1 becomes 255), so the pattern repeats
		// every 256 cells.
		const int ii = i & 255;
		const int jj = j & 255;

		const auto corner = [](float dx, float dy, int hash) {
			float c = 0.5f - dx * dx - dy * dy;
			// Without this cut the fourth power would turn a negative c positive, and distant
			// corners would add to the sum.
			if (c < 0.0f)
				return 0.0f;
			c *= c;
			return c * c * Grad2(hash, dx, dy);
		};
		const float n0 = corner(x0, y0, perm[ii + perm[jj]]);
		// The corner step is added after the mask, so an index can reach 256; the table's second
		// copy gives the same entry there as the next cell gets for 0, which keeps neighbouring
		// cells in agreement.
		const float n1 = corner(x1, y1, perm[ii + i1 + perm[jj + j1]]);
		const float n2 = corner(x2, y2, perm[ii + 1 + perm[jj + 1]]);
		return 40.0f * (n0 + n1 + n2);
	}

	float SimplexNoise3D(float x, float y, float z)
	{
		if (!Usable(x) || !Usable(y) || !Usable(z))
			return 0.0f;
		constexpr float F3 = 1.0f / 3.0f;
		constexpr float G3 = 1.0f / 6.0f;

		const float s = (x + y + z) * F3;
		const int i = FastFloor(x + s);
		const int j = FastFloor(y + s);
		const int k = FastFloor(z + s);
		const float t = float(i + j + k) * G3;
		const float x0 = x - (float(i) - t);
		const float y0 = y - (float(j) - t);
		const float z0 = z - (float(k) - t);

		// Which of the cell's six tetrahedra holds the point: the second and
		// third corners step along the axes in order of decreasing offset.
		int i1, j1, k1, i2, j2, k2;
		if (x0 >= y0)
		{
			if (y0 >= z0)
			{
				i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 1; k2 = 0;
			}
			else if (x0 >= z0)
			{
				// Offsets (0.5, 0.1, 0.3) come here: x is largest, then z, so the path steps along
				// x, z and finally y.
				i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 0; k2 = 1;
			}
			else
			{
				i1 = 0; j1 = 0; k1 = 1; i2 = 1; j2 = 0; k2 = 1;
			}
		}
		else
		{
			if (y0 < z0)
			{
				i1 = 0; j1 = 0; k1 = 1; i2 = 0; j2 = 1; k2 = 1;
			}
			else if (x0 < z0)
			{
				i1 = 0; j1 = 1; k1 = 0; i2 = 0; j2 = 1; k2 = 1;
			}
			else
			{
				i1 = 0; j1 = 1; k1 = 0; i2 = 1; j2 = 1; k2 = 0;
			}
		}

		const float x1 = x0 - float(i1) + G3;
		const float y1 = y0 - float(j1) + G3;
		const float z1 = z0 - float(k1) + G3;
		const float x2 = x0 - float(i2) + 2.0f * G3;
		const float y2 = y0 - float(j2) + 2.0f * G3;
		const float z2 = z0 - float(k2) + 2.0f * G3;
		// 3 × G3 is one half, so the far corner's offset is x0 − 0.5, and likewise on the other
		// axes.
		const float x3 = x0 - 1.0f + 3.0f * G3;
		const float y3 = y0 - 1.0f + 3.0f * G3;
		const float z3 = z0 - 1.0f + 3.0f * G3;

		const int ii = i & 255;
		const int jj = j & 255;
		const int kk = k & 255;

		const auto corner = [](float dx, float dy, float dz, int hash) {
			float c = 0.6f - dx * dx - dy * dy - dz * dz;
			if (c < 0.0f)
				return 0.0f;
			c *= c;
			return c * c * Grad3(hash, dx, dy, dz);
		};
		// The hash is folded from z through y to x, so swapping coordinates generally picks
		// another gradient.
		const float n0 = corner(x0, y0, z0, perm[ii + perm[jj + perm[kk]]]);
		const float n1 = corner(x1, y1, z1, perm[ii + i1 + perm[jj + j1 + perm[kk + k1]]]);
		const float n2 = corner(x2, y2, z2, perm[ii + i2 + perm[jj + j2 + perm[kk + k2]]]);
		const float n3 = corner(x3, y3, z3, perm[ii + 1 + perm[jj + 1 + perm[kk + 1]]]);
		return 32.0f * (n0 + n1 + n2 + n3);
	}
}
