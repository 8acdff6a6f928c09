// The build of a ribbon line: quads along the segments, caps beyond the
// ends, and at each turn the join: a mitred corner, a rounded fan or a bevel
// triangle on the outer side, with the two inner corners moved to where the
// inner edges cross; then the texture coordinates and colours of all of it.
#include <cmath>
#include <limits>
#include <string>

#include "strokes/line.h"

namespace Brushworks {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Distance(const Vector3& a, const Vector3& b) {
  const Vector3 d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A quotient whose divisor is 0 counts as 0: zero-length geometry has no
// texture to stretch.
float Ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// Where line p1-p2 crosses line p3-p4; false when they are parallel.
bool Intersect(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4, Vector3& at) {
  const float div = Line::Math_Divider(p1, p2, p3, p4);
  if (div == 0.0f) return false;
  at = Line::Math_Intersection(p1, p2, p3, p4, div);
  return true;
}

}  // namespace

// The running write positions of one build, across the shapes.
struct Line::Pass {
  const char* method = "";
  std::size_t capVertex = 0, capUV = 0, capColor = 0;
  std::size_t roundVertex = 0, roundIndex = 0, roundUVs = 0, roundColor = 0, bevelIndex = 0;
};

bool Line::Draw_Structure(const char* method, const Vector3* viewer) {
  // 1. Entry.
  if (viewer) Initialize_Position(*viewer);
  if (structureRight) return false;
  const std::size_t shapes = real.size();

  // 2. Segment recount.
  if (!segmentsMainRight) {
    std::size_t count = 0;
    for (const auto& s : real) count += s.empty() ? 0 : s.size() - 1;
    ResizeQuads(static_cast<std::size_t>(segmentsMain), count, mainVertices, mainTriangles, mainUV, mainColors);
    segmentsMain = static_cast<int>(count);
    // Shapes may have traded segments with the count unchanged.
    mainColorsRight = false;
    ResetVisual();
    joinsOrientation.assign(shapes, {});
    joinsType.assign(shapes, {});
    if (step.size() < shapes) {
      step.resize(shapes, 0.0f);
      correction.resize(shapes, false);
    }
    if (startCap.size() < shapes) {
      startCap.resize(shapes, Cap::None);
      endCap.resize(shapes, Cap::None);
    }
    if (miter.size() < shapes) {
      miter.resize(shapes, false);
      round.resize(shapes, 0);
      bevel.resize(shapes, false);
      last.resize(shapes, false);
      limit.resize(shapes, 0.0f);
      angle.resize(shapes, 0.0f);
      inaccuracy.resize(shapes, 0.0f);
    }
    Grow(uvOffset, shapes, std::vector<Vector2>());
    for (std::size_t k = 0; k < shapes; ++k) Grow(uvOffset[k], 2 * real[k].size(), Vector2(0.0f));
    visualRight = mainVerticesRight = mainUVRight = segmentsCapsRight = segmentsJoinsRight = false;
  }

  // 3. Visual positions.
  if (!visualRight) BuildVisual();

  // 4. Cap recount.
  if (!segmentsCapsRight) {
    std::size_t caps = 0;
    for (std::size_t k = 0; k < shapes; ++k) {
      if (real[k].empty()) continue;
      caps += (startCap[k] != Cap::None) + (endCap[k] != Cap::None);
    }
    ResizeQuads(static_cast<std::size_t>(segmentsCaps), caps, capsVertices, capsTriangles, capsUV, capsColors);
    segmentsCaps = static_cast<int>(caps);
    if (caps != 0) {
      capsVerticesRight = capsUVRight = capsColorsRight = mainVerticesRight = false;
      // The corners are built again as plain quads: the joins must be too.
      if (joinsBuilt) {
        joinsRight = false;
        roundRight = roundTrianglesRight = roundUVRight = roundColorsRight = bevelTrianglesRight = false;
      }
    }
  }

  // 5. Join recount.
  if (!segmentsJoinsRight) {
    int r = 0, b = 0;
    bool anyMiter = false;
    for (std::size_t k = 0; k < shapes; ++k) {
      if (real[k].empty()) continue;
      r += round[k];
      if (bevel[k]) b += static_cast<int>(real[k].size()) - 1;
      anyMiter = anyMiter || miter[k];
    }
    const bool joins = anyMiter || r != 0 || b != 0;
    // Switching every join off drops what the last build made of them.
    if (joins || joinsBuilt) joinsRight = mainVerticesRight = false;
    joinsBuilt = joins;
    segmentsRound = r;
    segmentsBevel = b;
  }

  // 6. Join buffers.
  if (!joinsRight || segmentsMain == 0) {
    if (!segmentsJoinsRight) {
      roundRight = roundTrianglesRight = roundUVRight = roundColorsRight = bevelTrianglesRight = false;
    }
    if (!roundRight) {
      const auto units = static_cast<std::size_t>(segmentsRound);
      roundVertices.assign(4 * units, Vector3(0.0f));
      roundTriangles.assign(6 * units, 0);
      roundUV.assign(4 * units, Vector2(0.0f));
      roundColors.assign(4 * units, Color(0, 0, 0, 0));
    }
    if (!bevelTrianglesRight) bevelTriangles.assign(3 * static_cast<std::size_t>(segmentsBevel), 0);
    for (std::size_t k = 0; k < shapes; ++k) {
      const std::size_t joints = real[k].empty() ? 0 : real[k].size() - 1;
      joinsOrientation[k].assign(joints, Orientation::None);
      joinsType[k].assign(joints, 0);
    }
  }

  // 7. Shape pass. Joins made again move the corners, and with them what
  // the corrected texture coordinates read.
  if (!joinsRight) mainUVRight = false;
  Pass pass;
  pass.method = method;
  std::size_t g0 = 0;
  for (std::size_t k = 0; k < shapes; ++k) {
    const std::size_t n = real[k].size();
    if (n == 0) continue;
    BuildSegments(pass, k, viewer);
    if (!joinsRight) BuildJoints(pass, k);
    if (!mainUVRight) BuildUV(k, g0);
    BuildJoinUVAndColors(pass, k, g0);
    g0 += n - 1;
  }

  // 8. Finish.
  if (!joinsRight) {
    if (!roundRight) {
      roundVertices.resize(pass.roundVertex);
      roundTriangles.resize(pass.roundIndex);
      roundUV.resize(pass.roundUVs);
      roundColors.resize(pass.roundColor);
    }
    if (!bevelTrianglesRight) bevelTriangles.resize(pass.bevelIndex);
  }
  if (viewer) StorePosition(*viewer);
  return true;
}

// 7.1: the quads of shape k's segments, the caps at its ends, the tapers.
void Line::BuildSegments(Pass& pass, std::size_t k, const Vector3* viewer) {
  const auto& P = visual[k];
  const std::size_t n = P.size();
  std::size_t g = 0;
  for (std::size_t j = 0; j < k; ++j) g += real[j].empty() ? 0 : real[j].size() - 1;
  auto w = [&](std::size_t i) { return Lookup(widths, width, k, i); };
  for (std::size_t t = 0; t + 1 < n; ++t, ++g) {
    Vector3* c = &mainVertices[4 * g];
    if (!mainVerticesRight) {
      const Vector3 &p = P[t], &q = P[t + 1];
      const Vector3 d = q - p;
      uvOffset[k][2 * t].y = uvOffset[k][2 * t + 1].y = 0.0f;
      const Vector3 s = viewer ? engine::NormalizeOrZero(glm::cross(d, *viewer - p))
                               : engine::NormalizeOrZero(Vector3(-d.y, d.x, 0.0f));
      const float wp = w(t), wq = w(t + 1);
      const Vector3 hQ = s * wq / 2.0f;
      const Vector3 hP = s * (wp * 0.5f);
      c[0] = p + hP, c[1] = q + hQ, c[2] = q - hQ, c[3] = p - hP;
      if (!capsVerticesRight) {
        const Vector3 dir = engine::NormalizeOrZero(d);
        if (t == 0 && startCap[k] != Cap::None) {
          const Vector3 e = p - dir * wp;
          Vector3* cap = &capsVertices[pass.capVertex];
          cap[0] = e + hP, cap[1] = c[0], cap[2] = c[3], cap[3] = e - hP;
          pass.capVertex += 4;
        }
        if (t + 2 == n && endCap[k] != Cap::None) {
          const Vector3 f = q + dir * wq;
          Vector3* cap = &capsVertices[pass.capVertex];
          cap[0] = c[1], cap[1] = f + hQ, cap[2] = f - hQ, cap[3] = c[2];
          pass.capVertex += 4;
        }
      }
      if (wp > wq) uvOffset[k][2 * t + 1].y = (wp - wq) / (wp * 2.0f);
      if (wq > wp) uvOffset[k][2 * t].y = (wq - wp) / (wq * 2.0f);
    }
    if (!mainColorsRight) {
      const Color cp = Lookup(colors, color, k, t), cq = Lookup(colors, color, k, t + 1);
      Color* col = &mainColors[4 * g];
      col[0] = cp, col[1] = cq, col[2] = cq, col[3] = cp;
    }
  }
}

// A fan round joint J from a's end corner to b's start corner on the outer
// side, of radius r, when the budget has more units than the fan has pieces:
// its vertices, its triangles against the centre (b's inner corner) and the
// closing triangle when the last piece falls short of b. Returns the number
// of pieces (0: not rounded; a fan too big for the budget empties it).
// `charge`: the fan's pieces come out of the budget.
int Line::BuildFan(Pass& pass, std::size_t k, const Vector3& J, std::uint32_t ai, std::uint32_t bi, bool right, float r,
                   int& budget, bool charge) {
  if (budget <= 0) return 0;
  const Vector3* a = &mainVertices[ai];
  const Vector3* b = &mainVertices[bi];
  const Vector3 from = (right ? a[1] : a[2]) - J, to = (right ? b[0] : b[3]) - J;
  const float A = std::atan2(from.y, from.x);
  float B = std::atan2(to.y, to.x);
  if (right && A < B) B -= kTwoPi;
  if (!right && B < A) B += kTwoPi;
  const float span = right ? A - B : B - A;
  if (!(span >= angle[k])) return 0;
  const int m = static_cast<int>(std::floor(span / angle[k]));
  if (budget - m <= 0) {
    budget = 0;
    return 0;
  }
  const auto first = static_cast<std::uint32_t>(mainVertices.size() + pass.roundVertex);
  float theta = A;
  for (int i = 0; i < m; ++i) {
    theta = right ? theta - angle[k] : theta + angle[k];
    roundVertices[pass.roundVertex++] = J + Vector3(r * std::cos(theta), r * std::sin(theta), 0.0f);
  }
  const bool closing = (right ? theta - B : B - theta) > inaccuracy[k];
  if (charge) budget -= m + (closing ? 1 : 0);
  if (!roundTrianglesRight) {
    auto tri = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
      roundTriangles[pass.roundIndex++] = x;
      roundTriangles[pass.roundIndex++] = y;
      roundTriangles[pass.roundIndex++] = z;
    };
    const std::uint32_t centre = right ? bi + 3 : bi, start = right ? ai + 1 : ai + 2;
    for (int i = 0; i < m; ++i) {
      const std::uint32_t prev = i == 0 ? start : first + static_cast<std::uint32_t>(i) - 1;
      const std::uint32_t cur = first + static_cast<std::uint32_t>(i);
      if (right) {
        tri(centre, prev, cur);
      } else {
        tri(centre, cur, prev);
      }
    }
    const std::uint32_t lastFan = first + static_cast<std::uint32_t>(m) - 1;
    if (closing) {
      if (right) {
        tri(centre, lastFan, bi);
      } else {
        tri(centre, bi + 3, lastFan);
      }
    }
  }
  return m;
}

// One joint between the segment whose corners start at `ai` and the one
// whose corners start at `bi`, at J, turning right or left: a mitre, a fan
// or a bevel, the inner corners moved to where the inner edges cross.
// `offsets` are the joint's texture offsets: positive and negative side at
// a's end, then (closing joint) at b's start. The result says what was made.
Line::Joint Line::BuildJoint(Pass& pass, std::size_t k, const Vector3& J, std::uint32_t ai, std::uint32_t bi, bool right,
                             float r, int& budget, bool closing, Vector2* offsets) {
  Vector3* a = &mainVertices[ai];
  Vector3* b = &mainVertices[bi];
  Vector3 inner, outer;
  const bool hasInner = right ? Intersect(a[3], a[2], b[3], b[2], inner) : Intersect(a[0], a[1], b[0], b[1], inner);
  if (!hasInner) return Joint::Abandoned;
  // The inner corners' distances to where they meet: a's, and b's.
  const float dA = Distance(right ? a[2] : a[1], inner), dB = Distance(right ? b[3] : b[0], inner);
  if (!(dA < limit[k]) || (closing && !(dB < limit[k]))) return Joint::Abandoned;
  const bool hasOuter = right ? Intersect(a[0], a[1], b[0], b[1], outer) : Intersect(a[3], a[2], b[3], b[2], outer);
  const float oA = hasOuter ? Distance(right ? a[1] : a[2], outer) : 0.0f;
  const float oB = hasOuter ? Distance(right ? b[0] : b[3], outer) : 0.0f;
  // Entries: 0, 1 the positive and negative side at a's end; 2, 3 at b's
  // start (the closing joint only).
  if (miter[k] && hasOuter && oA < limit[k] && (!closing || oB < limit[k])) {
    if (right) {
      a[1] = b[0] = outer;
      a[2] = b[3] = inner;
    } else {
      a[2] = b[3] = outer;
      a[1] = b[0] = inner;
    }
    offsets[right ? 0 : 1].x = oA;
    offsets[right ? 1 : 0].x = -dA;
    if (closing) {
      offsets[right ? 2 : 3].x = oB;
      offsets[right ? 3 : 2].x = -dB;
    }
    return Joint::Mitred;
  }
  Joint made = Joint::None;
  if (BuildFan(pass, k, J, ai, bi, right, r, budget, !closing) > 0) {
    made = Joint::Rounded;
  } else if (bevel[k]) {
    made = Joint::Bevelled;
    if (!bevelTrianglesRight) {
      const std::uint32_t t[3] = {right ? bi + 3 : bi, right ? ai + 1 : bi + 3, right ? bi : ai + 2};
      for (std::uint32_t x : t) bevelTriangles[pass.bevelIndex++] = x;
    }
  }
  if (made != Joint::None) {
    if (right) {
      a[2] = b[3] = inner;
    } else {
      a[1] = b[0] = inner;
    }
    offsets[right ? 1 : 0].x = -dA;
    if (closing) offsets[right ? 3 : 2].x = -dB;
  }
  return made;
}

// 7.2 to 7.4: the joins at shape k's inner points, then its closing joint.
void Line::BuildJoints(Pass& pass, std::size_t k) {
  const auto& P = visual[k];
  const std::size_t n = P.size();
  auto& offsetsK = uvOffset[k];
  if (!(miter[k] || bevel[k] || round[k] > 0)) {
    // No joins: nothing of earlier ones may stay in the texture offsets.
    for (auto& o : offsetsK) o.x = 0.0f;
    return;
  }
  std::size_t g = 0;
  for (std::size_t j = 0; j < k; ++j) g += real[j].empty() ? 0 : real[j].size() - 1;
  int budget = round[k];
  auto record = [&](std::size_t entry, Joint made, bool right, std::uint32_t fanFirst) {
    if (made == Joint::None || made == Joint::Abandoned) return;
    joinsOrientation[k][entry] = right ? Orientation::Right : Orientation::Left;
    joinsType[k][entry] = made == Joint::Mitred ? -1 : made == Joint::Bevelled ? -2 : static_cast<int>(fanFirst);
  };
  for (std::size_t j = 0; j + 2 < n; ++j) {
    offsetsK[2 * j].x = offsetsK[2 * j + 1].x = 0.0f;
    const float o = Math_Orientation(P[j], P[j + 1], P[j + 2]);
    const bool right = o > inaccuracy[k];
    if (!right && !(o < -inaccuracy[k])) continue;
    const auto ai = static_cast<std::uint32_t>(4 * (g + j));
    const std::size_t before = pass.roundVertex;
    const Joint made = BuildJoint(pass, k, P[j + 1], ai, ai + 4, right, Lookup(widths, width, k, j + 1) * 0.5f, budget,
                                  false, &offsetsK[2 * j]);
    record(j, made, right, static_cast<std::uint32_t>(pass.roundVertex - before));
  }
  // The closing joint: at the last position, between the last segment and
  // the first, with the position after the first as the next one.
  Joint closing = Joint::None;
  for (std::size_t e = 2 * n - 4; e < 2 * n; ++e) offsetsK[e].x = 0.0f;
  if (last[k]) {
    const float o = Math_Orientation(P[n - 2], P[n - 1], P[1]);
    const bool right = o > inaccuracy[k];
    if (right || o < -inaccuracy[k]) {
      const std::size_t before = pass.roundVertex;
      closing = BuildJoint(pass, k, P[n - 1], static_cast<std::uint32_t>(4 * (g + n - 2)), static_cast<std::uint32_t>(4 * g),
                           right, Lookup(widths, width, k, n - 1) * 0.5f, budget, true, &offsetsK[2 * n - 4]);
      record(n - 2, closing, right, static_cast<std::uint32_t>(pass.roundVertex - before));
    }
  }
  const bool quiet = closing == Joint::Mitred || closing == Joint::Rounded || closing == Joint::Abandoned;
  if (round[k] > 0 && budget == 0 && !quiet) {
    Log::Warning(header + name + pass.method + "used all \"round[" + std::to_string(k) + "]\"");
  }
}

// 7.5: the texture coordinates of shape k's segments.
void Line::BuildUV(std::size_t k, std::size_t g0) {
  const auto& P = visual[k];
  const std::size_t n = P.size();
  const float s = step[k];
  const bool corrected = correction[k];
  const auto& o = uvOffset[k];
  float total = 0.0f;
  std::vector<float> lengths;
  if (s == kInfinity) {
    lengths.resize(n - 1);
    for (std::size_t t = 0; t + 1 < n; ++t) total += lengths[t] = Distance(P[t], P[t + 1]);
  }
  float U = 0.0f;
  for (std::size_t t = 0; t + 1 < n; ++t) {
    const float L = s == kInfinity ? lengths[t] : Distance(P[t], P[t + 1]);
    float u0 = 0.0f, u1 = 1.0f, D = L;
    if (s == kInfinity) {
      u0 = U;
      u1 = U + Ratio(L, total);
      U = u1;
      D = total;
    } else if (s != 0.0f) {
      u1 = L / s;
      D = s;
    }
    Vector2* uv = &mainUV[4 * (g0 + t)];
    if (!corrected) {
      uv[0] = {u0, 1.0f}, uv[1] = {u1, 1.0f}, uv[2] = {u1, 0.0f}, uv[3] = {u0, 0.0f};
      continue;
    }
    const std::size_t p0 = t == 0 ? 2 * n - 2 : 2 * t - 2, p1 = t == 0 ? 2 * n - 1 : 2 * t - 1;
    uv[0] = {u0 - Ratio(o[p0].x, D), 1.0f - o[2 * t].y};
    uv[1] = {u1 + Ratio(o[2 * t].x, D), 1.0f - o[2 * t + 1].y};
    uv[2] = {u1 + Ratio(o[2 * t + 1].x, D), o[2 * t + 1].y};
    uv[3] = {u0 - Ratio(o[p1].x, D), o[2 * t].y};
  }
}

// 7.6 to 7.9: the caps' texture coordinates and colours, and those of the
// rounded joins' fan vertices.
void Line::BuildJoinUVAndColors(Pass& pass, std::size_t k, std::size_t g0) {
  const std::size_t n = visual[k].size();
  const std::size_t gLast = g0 + n - 2;
  if (!capsUVRight) {
    const bool corrected = correction[k];
    const float y0 = corrected ? uvOffset[k][0].y : 0.0f, y1 = corrected ? uvOffset[k][2 * n - 3].y : 0.0f;
    if (startCap[k] != Cap::None) CapUV(&capsUV[(pass.capUV += 4) - 4], true, startCap[k], y0);
    if (endCap[k] != Cap::None) CapUV(&capsUV[(pass.capUV += 4) - 4], false, endCap[k], y1);
  }
  if (!capsColorsRight) {
    const Color* first = &mainColors[4 * g0];
    const Color* lastSeg = &mainColors[4 * gLast];
    if (startCap[k] != Cap::None) {
      Color* c = &capsColors[pass.capColor];
      c[0] = c[1] = first[0];
      c[2] = c[3] = first[3];
      pass.capColor += 4;
    }
    if (endCap[k] != Cap::None) {
      Color* c = &capsColors[pass.capColor];
      c[0] = c[1] = lastSeg[1];
      c[2] = c[3] = lastSeg[2];
      pass.capColor += 4;
    }
  }
  if (round[k] <= 0) return;
  const auto& types = joinsType[k];
  const auto& sides = joinsOrientation[k];
  // The joints in order: the ordinary ones, then the closing one.
  auto each = [&](auto visit) {
    for (std::size_t j = 0; j + 2 < n && j < types.size(); ++j) {
      if (types[j] > 0) visit(g0 + j, g0 + j + 1, types[j], sides[j] == Orientation::Right, false);
    }
    if (last[k] && n >= 2 && types.size() >= n - 1 && types[n - 2] > 0) {
      visit(gLast, g0, types[n - 2], sides[n - 2] == Orientation::Right, true);
    }
  };
  if (!roundUVRight) {
    each([&](std::size_t ga, std::size_t gb, int m, bool right, bool) {
      const Vector2 from = mainUV[4 * ga + (right ? 1 : 2)], to = mainUV[4 * gb + (right ? 0 : 3)];
      for (int i = 1; i <= m; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m + 1);
        roundUV[pass.roundUVs++] = Vector2(from.x + (to.x - from.x) * t, from.y);
      }
    });
  }
  if (!roundColorsRight) {
    each([&](std::size_t ga, std::size_t gb, int m, bool right, bool closing) {
      const Color from = mainColors[4 * ga + (right ? 1 : 2)], to = mainColors[4 * gb + (right ? 0 : 3)];
      for (int i = 1; i <= m; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m + 1);
        roundColors[pass.roundColor++] = closing ? Color::Lerp(from, to, t) : from;
      }
    });
  }
}

}  // namespace Brushworks
