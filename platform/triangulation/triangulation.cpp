/*
 * Builds a triangle mesh of the area enclosed by a set of segments, using CGAL's constrained
 * Delaunay triangulation. InputGeometry collects points first and then segments that refer to them
 * by index. Triangulate inserts both, marks the enclosed faces by nesting parity, optionally
 * refines them to a minimum angle and marks them again, then copies the marked faces into a Mesh.
 * Input points keep their indices in the result, and added vertices follow them.
 */
#include "platform/triangulation/triangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <string>
#include <unordered_map>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_criteria_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace platform::triangulation {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Delaunay_mesh_vertex_base_2<K>;
using Fb = CGAL::Delaunay_mesh_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// Exact predicates with constructed crossings: constraints may cross.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_criteria_2<Cdt>;
using Mesher = CGAL::Delaunay_mesher_2<Cdt, Criteria>;

// Marks each finite face in the domain when it lies inside an odd number of
// closed outlines: a flood from the infinite face, one level deeper across
// each constrained edge.
void MarkDomainsByParity(Cdt& cdt) {
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->set_in_domain(false);
  std::vector<Cdt::Face_handle> seen;
  std::unordered_map<Cdt::Face_handle, int> level;
  std::deque<Cdt::Face_handle> border{cdt.infinite_face()};
  level[cdt.infinite_face()] = 0;
  std::deque<Cdt::Face_handle> queue;
  while (!border.empty()) {
    queue.push_back(border.front());
    border.pop_front();
    const int depth = level[queue.front()];
    while (!queue.empty()) {
      auto face = queue.front();
      queue.pop_front();
      // With three nested loops the levels run 0 outside, 1 in the outer loop, 2 in the hole and 3
      // in the island, so levels 1 and 3 are kept.
      if (!cdt.is_infinite(face)) face->set_in_domain(depth % 2 == 1);
      for (int i = 0; i < 3; ++i) {
        auto next = face->neighbor(i);
        // `level` doubles as the visited set, so a face enters a queue only once and the flood
        // ends.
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

// sin²(angle): the shape bound of the library's criteria.
double ShapeBound(double degrees) {
  // For 10 degrees this is 0.1736 squared, about 0.030.
  const double s = std::sin(degrees * M_PI / 180.0);
  return s * s;
}

}  // namespace

void InputGeometry::AddPoint(double x, double y, int boundary) {
  points_.push_back({x, y});
  pointBoundaries_.push_back(boundary);
}

void InputGeometry::AddSegment(int p0, int p1, int boundary) {
  // Points must be added before the segments that use them. The check precedes both pushes, so a
  // rejected segment leaves the geometry unchanged.
  if (p0 < 0 || p1 < 0 || p0 >= count() || p1 >= count()) {
    throw engine::ArgumentException("InputGeometry: the segment (" + std::to_string(p0) + ", " + std::to_string(p1) +
                                    ") names a point outside the " + std::to_string(count()) + " given");
  }
  segments_.push_back({p0, p1});
  segmentBoundaries_.push_back(boundary);
}

// Sums signed areas, which relies on the triangles being counter-clockwise; a clockwise one would
// subtract.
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
      // Inserting a point at an occupied place returns the existing vertex, so repeated points
      // share a handle. The hint starts the search near the previous point.
      handles[i] = cdt.insert(K::Point_2(points[i].x, points[i].y), hint);
      // emplace keeps an existing entry, so the lowest input index wins for a repeated point.
      first.emplace(handles[i], i);
      hint = handles[i]->face();
    }
    for (const auto& s : geometry.segments()) {
      // Repeated points can make both ends the same vertex, which leaves no edge to constrain.
      if (handles[s.p0] != handles[s.p1]) cdt.insert_constraint(handles[s.p0], handles[s.p1]);
    }
    if (cdt.dimension() < 2) throw TriangulationException("triangulation: the points lie on one line");
    MarkDomainsByParity(cdt);

    if (options.minimumAngle > 0) {
      // The limit counts total vertices, input included. With 4 points and no cap given it is 4 +
      // 2000; above 100 points the 20 per point takes over.
      const std::size_t limit =
          static_cast<std::size_t>(n) + (options.maxAddedPoints ? options.maxAddedPoints
                                                                : std::max<std::size_t>(2000, 20 * static_cast<std::size_t>(n)));
      Mesher mesher(cdt, Criteria(ShapeBound(options.minimumAngle)));
      // Passing true keeps the domain marks set above instead of having the mesher work out its
      // own.
      mesher.init(true);
      std::size_t steps = 0;
      while (!mesher.is_refinement_done()) {
        mesher.step_by_step_refine_mesh();
        // The step count also ends a run whose steps add no vertices.
        if (cdt.number_of_vertices() > limit || ++steps > 4 * limit) {
          throw TriangulationException("triangulation: the minimum angle of " + std::to_string(options.minimumAngle) +
                                       " degrees needs more than " + std::to_string(limit - n) + " added points");
        }
      }
      // Refinement replaces faces, so the marks are worked out afresh from the constrained edges.
      MarkDomainsByParity(cdt);
    }

    mesh.vertices_ = points;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
      // Only vertices without an input index are appended. The bowtie's crossing, for example,
      // becomes index 4 after its four input points.
      if (first.emplace(v, static_cast<int>(mesh.vertices_.size())).second) {
        mesh.vertices_.push_back({v->point().x(), v->point().y()});
      }
    }
    auto index = [&](Cdt::Vertex_handle v) { return first.at(v); };
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      if (!f->is_in_domain()) continue;
      // CGAL orders the vertices of a face counter-clockwise, which Mesh::Area depends on.
      mesh.triangles_.push_back({index(f->vertex(0)), index(f->vertex(1)), index(f->vertex(2))});
    }
  } catch (const TriangulationException&) {
    // Keeps the specific messages thrown above as they are, while other standard exceptions are
    // wrapped below.
    throw;
  } catch (const std::exception& e) {
    throw TriangulationException(std::string("triangulation failed: ") + e.what());
  }
  if (mesh.triangles_.empty()) throw TriangulationException("triangulation: the outline encloses no area");
  return mesh;
}

}  // namespace platform::triangulation
