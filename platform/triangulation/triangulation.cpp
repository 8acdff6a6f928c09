#include "platform/triangulation/triangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <string>
#include <unordered_map>

#define CGAL_NO_CDT_2_WARNING
// CGAL's own checks stay on in this file (the only one that includes CGAL),
// so that a broken precondition fails the triangulation, which the caller
// can retry, instead of running on into undefined behaviour.
#ifdef NDEBUG
#undef NDEBUG
#define SKIT_TRIANGULATION_NDEBUG
#endif
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_mesh_criteria_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#ifdef SKIT_TRIANGULATION_NDEBUG
#define NDEBUG
#undef SKIT_TRIANGULATION_NDEBUG
#endif

namespace platform::triangulation {

namespace {

// The outline and its crossings: exact constructions, so that a crossing
// lies exactly on both segments, each made from the input segments
// themselves (the constraint hierarchy of the "plus" triangulation), not from
// pieces of pieces.
using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Tds = CGAL::Triangulation_data_structure_2<CGAL::Delaunay_mesh_vertex_base_2<K>,
                                                 CGAL::Delaunay_mesh_face_base_2<K>>;
using Cdt = CGAL::Constrained_triangulation_plus_2<
    CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_intersections_tag>>;
// The refinement: on a copy in doubles (refining in exact numbers makes them
// grow without end) whose constraints meet only at their ends, the crossings
// being vertices by then; the mesher is not made for crossing constraints.
//
// One guard: where edges meet at a point in a cluster of tiny length, the
// mesher's search for a split point doubles a vector of length zero for
// ever. These traits refuse to double a zero vector, which fails the
// refinement (and the caller retries without an angle bound).
struct KR : public CGAL::Exact_predicates_inexact_constructions_kernel {
  using Base = CGAL::Exact_predicates_inexact_constructions_kernel;
  struct Construct_scaled_vector_2 : public Base::Construct_scaled_vector_2 {
    using Vector_2 = Base::Vector_2;
    using FT = Base::FT;
    Vector_2 operator()(const Vector_2& v, const FT& c) const {
      if (v.x() == 0 && v.y() == 0 && c == 2) {
        throw TriangulationException("triangulation: the refinement split an edge of no length");
      }
      return Base::Construct_scaled_vector_2::operator()(v, c);
    }
  };
  Construct_scaled_vector_2 construct_scaled_vector_2_object() const { return {}; }
};
using TdsR = CGAL::Triangulation_data_structure_2<CGAL::Delaunay_mesh_vertex_base_2<KR>,
                                                  CGAL::Delaunay_mesh_face_base_2<KR>>;
using CleanCdt = CGAL::Constrained_Delaunay_triangulation_2<KR, TdsR, CGAL::No_constraint_intersection_tag>;
using Criteria = CGAL::Delaunay_mesh_criteria_2<CleanCdt>;
using Mesher = CGAL::Delaunay_mesher_2<CleanCdt, Criteria>;

// Marks each finite face in the domain when it lies inside an odd number of
// closed outlines: a flood from the infinite face, one level deeper across
// each constrained edge.
template <class T>
void MarkDomainsByParity(T& cdt) {
  using Face = typename T::Face_handle;
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->set_in_domain(false);
  std::unordered_map<Face, int> level;
  std::deque<Face> border{cdt.infinite_face()};
  level[cdt.infinite_face()] = 0;
  std::deque<Face> queue;
  while (!border.empty()) {
    queue.push_back(border.front());
    border.pop_front();
    const int depth = level[queue.front()];
    while (!queue.empty()) {
      auto face = queue.front();
      queue.pop_front();
      if (!cdt.is_infinite(face)) face->set_in_domain(depth % 2 == 1);
      for (int i = 0; i < 3; ++i) {
        auto next = face->neighbor(i);
        if (level.count(next)) continue;
        if (cdt.is_constrained({face, i})) {
          level[next] = depth + 1;
          border.push_back(next);
        } else {
          level[next] = depth;
          queue.push_back(next);
        }
      }
    }
  }
}

// The mesh of the in-domain faces: the input points first (already in
// `vertices`), then each vertex not yet numbered, in the triangulation's
// order. A face that its corners rounded to doubles make flat (or turn
// over: a crossing next to another point) covers nothing and is left out,
// so that every triangle given is counter-clockwise.
template <class T>
void CollectInto(T& cdt, std::unordered_map<typename T::Vertex_handle, int>& first, std::vector<Point>& vertices,
                 std::vector<Triangle>& triangles) {
  for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
    if (first.emplace(v, static_cast<int>(vertices.size())).second) {
      vertices.push_back({CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y())});
    }
  }
  const auto orientation = CGAL::Exact_predicates_inexact_constructions_kernel().orientation_2_object();
  auto at = [&](int i) { return CGAL::Exact_predicates_inexact_constructions_kernel::Point_2(vertices[i].x, vertices[i].y); };
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    if (!f->is_in_domain()) continue;
    const Triangle t{first.at(f->vertex(0)), first.at(f->vertex(1)), first.at(f->vertex(2))};
    if (orientation(at(t.p0), at(t.p1), at(t.p2)) == CGAL::LEFT_TURN) triangles.push_back(t);
  }
}

// sin²(angle): the shape bound of the library's criteria.
double ShapeBound(double degrees) {
  const double s = std::sin(degrees * M_PI / 180.0);
  return s * s;
}

}  // namespace

void InputGeometry::AddPoint(double x, double y, int boundary) {
  points_.push_back({x, y});
  pointBoundaries_.push_back(boundary);
}

void InputGeometry::AddSegment(int p0, int p1, int boundary) {
  if (p0 < 0 || p1 < 0 || p0 >= count() || p1 >= count()) {
    throw engine::ArgumentException("InputGeometry: the segment (" + std::to_string(p0) + ", " + std::to_string(p1) +
                                    ") names a point outside the " + std::to_string(count()) + " given");
  }
  segments_.push_back({p0, p1});
  segmentBoundaries_.push_back(boundary);
}

double Mesh::Area() const {
  double twice = 0;
  for (const auto& t : triangles_) {
    const Point& a = vertices_[t.p0];
    const Point& b = vertices_[t.p1];
    const Point& c = vertices_[t.p2];
    twice += (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  }
  return twice / 2;
}

Mesh Triangulate(const InputGeometry& geometry, const QualityOptions& options) {
  const auto& points = geometry.points();
  const int n = geometry.count();
  for (const auto& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw TriangulationException("triangulation: a point is not finite");
  }
  Mesh mesh;
  try {
    Cdt cdt;
    // The index of the first input point at each vertex's place; a vertex
    // missing here was added by the triangulation (a crossing, a refinement
    // point).
    std::unordered_map<Cdt::Vertex_handle, int> first;
    std::vector<Cdt::Vertex_handle> handles(static_cast<std::size_t>(n));
    Cdt::Face_handle hint;
    for (int i = 0; i < n; ++i) {
      handles[i] = cdt.insert(K::Point_2(points[i].x, points[i].y), hint);
      first.emplace(handles[i], i);
      hint = handles[i]->face();
    }
    for (const auto& s : geometry.segments()) {
      if (handles[s.p0] != handles[s.p1]) cdt.insert_constraint(handles[s.p0], handles[s.p1]);
    }
    if (cdt.dimension() < 2) throw TriangulationException("triangulation: the points lie on one line");
    MarkDomainsByParity(cdt);
    mesh.vertices_ = points;
    if (options.minimumAngle <= 0) {
      CollectInto(cdt, first, mesh.vertices_, mesh.triangles_);
    } else {
      // The copy: every vertex (in order) and every constrained edge.
      CleanCdt clean;
      std::unordered_map<CleanCdt::Vertex_handle, int> cleanFirst;
      std::unordered_map<Cdt::Vertex_handle, CleanCdt::Vertex_handle> copy;
      CleanCdt::Face_handle cleanHint;
      for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        auto c = clean.insert(KR::Point_2(CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y())), cleanHint);
        cleanHint = c->face();
        copy.emplace(v, c);
        if (auto at = first.find(v); at != first.end()) cleanFirst.emplace(c, at->second);
      }
      for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e) {
        if (!cdt.is_constrained(*e)) continue;
        // Rounding may join two close points into one, or make pieces
        // cross again; the latter fails the refinement here.
        auto a = copy.at(e->first->vertex(Cdt::cw(e->second)));
        auto b = copy.at(e->first->vertex(Cdt::ccw(e->second)));
        if (a != b) clean.insert_constraint(a, b);
      }
      MarkDomainsByParity(clean);

      const std::size_t limit =
          static_cast<std::size_t>(n) + (options.maxAddedPoints ? options.maxAddedPoints
                                                                : std::max<std::size_t>(2000, 20 * static_cast<std::size_t>(n)));
      Mesher mesher(clean, Criteria(ShapeBound(options.minimumAngle)));
      mesher.init(true);
      // One element (an encroached edge or a bad face) per step, so that a
      // refinement that would never end (tiny angles where segments cross)
      // meets the limit.
      std::size_t steps = 0;
      while (mesher.try_one_step_refine_mesh()) {
        if (clean.number_of_vertices() > limit || ++steps > 20 * limit) {
          throw TriangulationException("triangulation: the minimum angle of " + std::to_string(options.minimumAngle) +
                                       " degrees needs more than " + std::to_string(limit - n) + " added points");
        }
      }
      MarkDomainsByParity(clean);
      CollectInto(clean, cleanFirst, mesh.vertices_, mesh.triangles_);
    }
  } catch (const TriangulationException&) {
    throw;
  } catch (const std::exception& e) {
    throw TriangulationException(std::string("triangulation failed: ") + e.what());
  }
  if (mesh.triangles_.empty()) throw TriangulationException("triangulation: the outline encloses no area");
  return mesh;
}

}  // namespace platform::triangulation
