/*
 * Builds meshes out of simple shapes: each shape method appends vertices and triangles to the
 * builder's shared arrays, and ToMesh copies them into a Mesh. Vertices go through Add, which
 * applies the current pose and colour, so these have to be set before a shape is added. Most
 * shapes lay out their vertices in rows and let Lattice join them, so the order of rows and
 * columns decides which way the faces look. Capsule and Cone just make an outline and hand it to
 * Lathe.
 */
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exception.h"
#include "engine/render/mesh.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

Vector3 SafeNormal(const Vector3& v, const Vector3& fallback) {
  const float len = glm::length(v);
  // A NaN length fails the comparison too, so it also ends in the fallback.
  return len > 1e-8f ? v / len : fallback;
}

// Twice the signed area of a 2-D outline (positive: counter-clockwise).
float Area2(const std::vector<Vector2>& o) {
  float a = 0.0f;
  // j trails i by one and starts at the last point, so the closing edge counts too. The square
  // (0,0), (1,0), (1,1), (0,1) gives 2.
  for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) a += o[j].x * o[i].y - o[i].x * o[j].y;
  return a;
}

bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  auto cross = [](const Vector2& u, const Vector2& v, const Vector2& w) {
    return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
  };
  // Holds for counter-clockwise corners. Points on an edge count as inside, so Triangulate does
  // not cut an ear that touches another point of the outline.
  return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise outline: index triples.
std::vector<int> Triangulate(const std::vector<Vector2>& o) {
  std::vector<int> idx(o.size()), out;
  for (std::size_t i = 0; i < o.size(); ++i) idx[i] = static_cast<int>(i);
  std::size_t guard = 0;
  // A pass either removes one point or ends the loop. A square 0, 1, 2, 3 yields (3, 0, 1) and
  // then the remaining (1, 2, 3).
  while (idx.size() > 3 && guard++ < o.size() * o.size()) {
    bool clipped = false;
    for (std::size_t i = 0; i < idx.size(); ++i) {
      const int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      const float turn = (o[b].x - o[a].x) * (o[c].y - o[a].y) - (o[b].y - o[a].y) * (o[c].x - o[a].x);
      // Skips reflex corners, whose triangle would lie outside the outline, and straight ones,
      // whose triangle would have no area.
      if (turn <= 1e-9f) continue;
      bool empty = true;
      for (int k : idx) {
        if (k != a && k != b && k != c && InTriangle(o[k], o[a], o[b], o[c])) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.insert(out.end(), {a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // With no ear to be found, as can happen when an outline crosses itself, the triangles so far
    // are returned and the rest stays unfilled.
    if (!clipped) break;
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace

std::uint32_t MeshBuilder::Add(const Vector3& p, const Vector3& n, const Vector2& uv) {
  uvs_.push_back(uv);
  const Vector3 scaled = p * pose_.scale;
  positions_.push_back(pose_.position + pose_.rotation * scaled);
  // Normals transform by the inverse scale.
  const Vector3 inv(pose_.scale.x != 0 ? 1.0f / pose_.scale.x : 0.0f, pose_.scale.y != 0 ? 1.0f / pose_.scale.y : 0.0f,
                    pose_.scale.z != 0 ? 1.0f / pose_.scale.z : 0.0f);
  // With scale (2, 1, 1), a normal along (1, 1, 0) becomes (0.5, 1, 0) before it is made unit
  // length, which keeps it at right angles to the stretched surface.
  normals_.push_back(SafeNormal(pose_.rotation * (n * inv), Vector3(0, 1, 0)));
  colors_.push_back(color_);
  return static_cast<std::uint32_t>(positions_.size() - 1);
}

// Expects rows * columns vertices from first on, row by row. With wrap the last column joins the
// first: 3 rows of 4 columns give 8 quads, without it 6. Faces look outwards when rows climb and
// columns turn from +x towards +z; a layout of the other handedness has to flip the result, as
// Extrude does.
void MeshBuilder::Lattice(std::uint32_t first, int rows, int columns, bool wrap) {
  const int across = wrap ? columns : columns - 1;
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c < across; ++c) {
      const int c1 = (c + 1) % columns;
      const std::uint32_t a = first + static_cast<std::uint32_t>(r * columns + c);
      const std::uint32_t b = first + static_cast<std::uint32_t>(r * columns + c1);
      const std::uint32_t d = first + static_cast<std::uint32_t>((r + 1) * columns + c);
      const std::uint32_t e = first + static_cast<std::uint32_t>((r + 1) * columns + c1);
      // Clockwise seen from outside (the engine is left-handed).
      Tri(a, d, b);
      Tri(b, d, e);
    }
  }
}

void MeshBuilder::Ellipsoid(const Vector3& radii, int rings, int sectors) {
  rings = std::max(rings, 2);
  sectors = std::max(sectors, 3);
  const std::uint32_t first = static_cast<std::uint32_t>(positions_.size());
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 bottom .. pi top
    const float y = -std::cos(phi);
    // The float sine of kPi is not exactly 0, so the pole rows are put on the axis by hand. Each
    // still has one vertex per sector, all at one point.
    const float ring = r == 0 || r == rings ? 0.0f : std::sin(phi);
    for (int s = 0; s < sectors; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sectors);
      const Vector3 unit(ring * std::cos(theta), y, ring * std::sin(theta));
      // The normal of an ellipsoid is not the direction from its centre. Dividing by the radii
      // gives the surface gradient, which Add brings to unit length.
      Add(unit * radii, unit / radii,
          Vector2(static_cast<float>(s) / static_cast<float>(sectors), static_cast<float>(r) / static_cast<float>(rings)));
    }
  }
  Lattice(first, rings + 1, sectors, true);
}

void MeshBuilder::Capsule(float radius, float height, int rings, int sectors) {
  // The height includes both round ends: radius 0.5 and height 2 put the hemisphere centres at y
  // -0.5 and 0.5. A height below twice the radius gives a sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vector2> profile;
  rings = std::max(rings, 2);
  for (int i = 0; i <= rings; ++i) {
    const float a = -0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(radius * std::cos(a), -half + radius * std::sin(a));
  }
  // Starts at the equator again, so the last point of the lower half and the first of the upper
  // one span the straight wall.
  for (int i = 0; i <= rings; ++i) {
    const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(radius * std::cos(a), half + radius * std::sin(a));
  }
  Lathe(profile, sectors);
}

void MeshBuilder::Cone(float radius, float height, float tipRadius, int sectors) {
  std::vector<Vector2> profile{{0.0f, 0.0f}, {radius, 0.0f}};
  if (tipRadius > 0.0f) {
    // The arc runs from the slope angle to straight up. Its centre lies tipRadius below the top,
    // so the tip ends at the full height: height 2 and tipRadius 0.2 put it at 1.8.
    const float slope = std::atan2(radius - tipRadius, height);
    const float cy = height - tipRadius;
    for (int i = 0; i <= 4; ++i) {
      const float a = slope + (0.5f * kPi - slope) * static_cast<float>(i) / 4.0f;
      profile.emplace_back(tipRadius * std::cos(a), cy + tipRadius * std::sin(a));
    }
    // The cosine leaves a tiny remainder here; this puts the last point exactly on the axis.
    profile.back().x = 0.0f;
  } else {
    profile.emplace_back(0.0f, height);
  }
  Lathe(profile, sectors);
}

// The outline holds (radius, y) pairs and has to run from bottom to top; the other way round,
// normals and faces would point inwards.
void MeshBuilder::Lathe(const std::vector<Vector2>& profile, int sectors) {
  if (profile.size() < 2) throw ArgumentException("a lathed outline needs two points");
  sectors = std::max(sectors, 3);
  const int rows = static_cast<int>(profile.size());
  // Smooth normals from the profile's tangents; a flat end cap (a step in
  // radius at one height) keeps a normal straight down or up.
  const std::uint32_t first = static_cast<std::uint32_t>(positions_.size());
  for (int r = 0; r < rows; ++r) {
    const Vector2 prev = profile[static_cast<std::size_t>(std::max(r - 1, 0))];
    const Vector2 next = profile[static_cast<std::size_t>(std::min(r + 1, rows - 1))];
    // The tangent spans both neighbours, so corners of the outline are shaded smoothly; the first
    // and last rows use their one neighbour. A vertical t of (0, 1) gives the outward normal (1,
    // 0).
    Vector2 t = next - prev;
    if (glm::length(t) < 1e-8f) t = Vector2(0.0f, 1.0f);
    Vector2 n2(t.y, -t.x);  // outward for a bottom-to-top profile
    // The tolerance takes in end points that a cosine left just off the axis, as in Capsule.
    if ((r == 0 || r == rows - 1) && profile[static_cast<std::size_t>(r)].x <= 1e-6f) {
      n2 = Vector2(0.0f, r == 0 ? -1.0f : 1.0f);
    }
    for (int s = 0; s < sectors; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sectors);
      const float c = std::cos(theta), si = std::sin(theta);
      const Vector2& p = profile[static_cast<std::size_t>(r)];
      Add(Vector3(p.x * c, p.y, p.x * si), Vector3(n2.x * c, n2.y, n2.x * si),
          Vector2(static_cast<float>(s) / static_cast<float>(sectors), static_cast<float>(r) / static_cast<float>(rows - 1)));
    }
  }
  Lattice(first, rows, sectors, true);
}

void MeshBuilder::RoundedBox(const Vector3& size, float radius, int segments) {
  const Vector3 half = size * 0.5f;
  // A radius above half the smallest side would make core negative, and glm::clamp below would get
  // a lower bound above its upper one.
  radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  const Vector3 core = half - Vector3(radius);
  segments = std::max(segments, 1);
  // A cube lattice per face, each point pushed onto the rounded surface:
  // the nearest core point plus the radius along the normal.
  const int n = 2 * segments + 2;
  // Each row holds a face's normal, its u direction and its v direction. cross(v, u) equals the
  // normal in all six, which makes Lattice's triangles face outwards.
  static const Vector3 axes[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& face : axes) {
    const std::uint32_t first = static_cast<std::uint32_t>(positions_.size());
    for (int v = 0; v <= n; ++v) {
      for (int u = 0; u <= n; ++u) {
        const Vector3 onCube = face[0] + face[1] * (2.0f * static_cast<float>(u) / n - 1.0f) +
                               face[2] * (2.0f * static_cast<float>(v) / n - 1.0f);
        const Vector3 p = onCube * half;
        // For size 2 and radius 0.25 the core reaches 0.75 on each axis: the corner (1, 1, 1)
        // clamps to (0.75, 0.75, 0.75) and ends up at about 0.894 on each axis.
        const Vector3 c = glm::clamp(p, -core, core);
        // With radius 0, p and c coincide, and the face's own direction serves as the normal.
        const Vector3 normal = SafeNormal(p - c, face[0]);
        Add(c + normal * radius, normal, Vector2(static_cast<float>(u) / n, static_cast<float>(v) / n));
      }
    }
    Lattice(first, n + 1, n + 1, false);
  }
}

void MeshBuilder::Extrude(const std::vector<Vector2>& outlineIn, float depth, float bevel) {
  if (outlineIn.size() < 3) throw ArgumentException("an extruded outline needs three points");
  std::vector<Vector2> outline = outlineIn;
  // The outward normals, the ear clipping and the winding below all rely on counter-clockwise
  // order.
  if (Area2(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
  const int count = static_cast<int>(outline.size());
  const float half = depth * 0.5f;
  bevel = std::clamp(bevel, 0.0f, half);
  // Outward normals per point (averaged over its two edges).
  std::vector<Vector2> out(outline.size());
  for (int i = 0; i < count; ++i) {
    const Vector2 a = outline[static_cast<std::size_t>((i + count - 1) % count)];
    const Vector2 b = outline[static_cast<std::size_t>(i)];
    const Vector2 c = outline[static_cast<std::size_t>((i + 1) % count)];
    // Neighbouring points have to differ, since an edge of length 0 has no direction. For a
    // counter-clockwise outline the outward normal of edge (1, 0) is (0, -1).
    const Vector2 e1 = glm::normalize(b - a), e2 = glm::normalize(c - b);
    Vector2 n(e1.y + e2.y, -(e1.x + e2.x));
    // Two edges that double back cancel each other out; the first edge's normal is then used.
    out[static_cast<std::size_t>(i)] = glm::length(n) > 1e-8f ? glm::normalize(n) : Vector2(e1.y, -e1.x);
  }
  // The side: rings from front (-z) to back, bevelled by a quarter circle.
  const int bevelSteps = bevel > 0.0f ? 3 : 0;
  std::vector<std::pair<float, float>> ring;  // (inset, z), with the normal's z share
  std::vector<float> ringNz;
  // With bevel 0.1 and half 0.5, the rings go from inset 0.1 at z -0.5 to inset 0 at z -0.4, and
  // the next loop mirrors them at the back. Without a bevel, one ring is left at each end.
  for (int i = 0; i <= bevelSteps; ++i) {
    const float a = bevelSteps ? 0.5f * kPi * static_cast<float>(i) / bevelSteps : 0.5f * kPi;
    ring.emplace_back(bevel * (1.0f - std::sin(a)), -half + bevel * (1.0f - std::cos(a)));
    ringNz.push_back(-std::cos(a));
  }
  for (int i = bevelSteps; i >= 0; --i) {
    const float a = bevelSteps ? 0.5f * kPi * static_cast<float>(i) / bevelSteps : 0.5f * kPi;
    ring.emplace_back(bevel * (1.0f - std::sin(a)), half - bevel * (1.0f - std::cos(a)));
    ringNz.push_back(std::cos(a));
  }
  const std::uint32_t sideFirst = static_cast<std::uint32_t>(positions_.size());
  for (std::size_t r = 0; r < ring.size(); ++r) {
    const float side = std::sqrt(std::max(0.0f, 1.0f - ringNz[r] * ringNz[r]));
    for (int i = 0; i < count; ++i) {
      const Vector2 p = outline[static_cast<std::size_t>(i)] - out[static_cast<std::size_t>(i)] * ring[r].first;
      const Vector2 n = out[static_cast<std::size_t>(i)] * side;
      Add(Vector3(p.x, p.y, ring[r].second), Vector3(n.x, n.y, ringNz[r]),
          Vector2(static_cast<float>(i) / static_cast<float>(count), static_cast<float>(r) / static_cast<float>(ring.size() - 1)));
    }
  }
  // Rows run front to back and columns counter-clockwise: flip the winding.
  const std::size_t before = indices_.size();
  Lattice(sideFirst, static_cast<int>(ring.size()), count, true);
  // Starts at the count taken before Lattice, so triangles of shapes added earlier keep their
  // winding.
  for (std::size_t i = before; i + 2 < indices_.size(); i += 3) std::swap(indices_[i + 1], indices_[i + 2]);
  // Caps, inset by the bevel.
  std::vector<Vector2> inset(outline.size());
  for (int i = 0; i < count; ++i) {
    // The same inset as the first and last rings, so the caps meet the side without a gap. They
    // get vertices of their own, because their flat normals differ from the side's.
    inset[static_cast<std::size_t>(i)] = outline[static_cast<std::size_t>(i)] - out[static_cast<std::size_t>(i)] * bevel;
  }
  const auto tris = Triangulate(inset);
  Vector2 lo(3.4e38f), hi(-3.4e38f);
  for (const Vector2& p : outline) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  for (const float zSign : {-1.0f, 1.0f}) {
    const std::uint32_t capFirst = static_cast<std::uint32_t>(positions_.size());
    for (const Vector2& p : inset) {
      // The picture spans the outline's bounds, seen from the front.
      const Vector2 uv((p.x - lo.x) / std::max(hi.x - lo.x, 1e-6f), (p.y - lo.y) / std::max(hi.y - lo.y, 1e-6f));
      Add(Vector3(p.x, p.y, zSign * half), Vector3(0, 0, zSign), uv);
    }
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      const auto a = capFirst + static_cast<std::uint32_t>(tris[t]);
      const auto b = capFirst + static_cast<std::uint32_t>(tris[t + 1]);
      const auto c = capFirst + static_cast<std::uint32_t>(tris[t + 2]);
      // Counter-clockwise in x/y faces +z: the front cap (-z) turns it.
      if (zSign < 0) Tri(a, c, b);
      else Tri(a, b, c);
    }
  }
}

void MeshBuilder::Grid(const Vector2& size, int columns, int rows, bool doubleSided) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  // The front (-z) comes first. The back repeats the vertices, since one vertex cannot hold both
  // normals.
  for (const float facing : {-1.0f, 1.0f}) {
    if (facing > 0 && !doubleSided) break;
    const std::uint32_t first = static_cast<std::uint32_t>(positions_.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        // The sheet hangs down from y 0 and is centred in x, with v at 1 along the top edge.
        Add(Vector3(size.x * (static_cast<float>(c) / columns - 0.5f), -size.y * static_cast<float>(r) / rows, 0.0f),
            Vector3(0, 0, facing), Vector2(static_cast<float>(c) / columns, 1.0f - static_cast<float>(r) / rows));
      }
    }
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const std::uint32_t a = first + static_cast<std::uint32_t>(r * (columns + 1) + c);
        const std::uint32_t b = a + 1, d = a + static_cast<std::uint32_t>(columns + 1), e = d + 1;
        // The two sides wind the same corners in opposite directions, so each faces its own
        // viewer.
        if (facing < 0) {
          Tri(a, b, d);
          Tri(b, e, d);
        } else {
          Tri(a, d, b);
          Tri(b, d, e);
        }
      }
    }
  }
}

std::shared_ptr<Mesh> MeshBuilder::ToMesh(const std::string& name) const {
  auto mesh = Mesh::Create(name);
  // The vertices go in first because SetTriangles checks the indices against them and computes the
  // bounds. The arrays are copied, so the builder can go on being filled.
  mesh->SetVertices(positions_);
  mesh->SetNormals(normals_);
  mesh->SetUVs(uvs_);
  mesh->SetColors(colors_);
  mesh->SetTriangles(indices_);
  return mesh;
}

}  // namespace engine::render
