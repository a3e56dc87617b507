/*
 * Builds a handful of 3D models and paints the colour maps that go with them, then writes them to
 * a folder. Shapes come from three sources: parametric surfaces sampled on a grid, flat
 * rectangles, and a signed distance field turned into triangles. A mesh names its material by
 * position in the model's material list, and a material names its picture by file name, so list
 * order and names must agree between the builders and WriteSampleModels. The builders and painters
 * share no mutable state and return their results by value. WriteSampleModels is the entry that
 * ties them together; Terrain is separate and is not written by it.
 */
#include "sample_models.h"

#include <algorithm>
#include <map>

namespace modelgen {

namespace {

const double PI = 3.14159265358979323846;

// c must point to at least four floats. Alpha becomes 1 unless it is given.
void SetColour(float* c, double r, double g, double b, double a = 1.0) {
  c[0] = (float)r;
  c[1] = (float)g;
  c[2] = (float)b;
  c[3] = (float)a;
}

// --- glider -------------------------------------------------------------------

// NACA four-digit section: half thickness and camber line at chord position c.
double HalfThickness(double c, double t) {
  // The coefficients sum to zero at c = 1, so the trailing edge closes exactly. With t = 0.12 the
  // value at c = 0.3 is about 0.06, half of the full thickness. c must not be negative because of
  // the square root.
  return 5.0 * t * (0.2969 * std::sqrt(c) - 0.1260 * c - 0.3516 * c * c + 0.2843 * c * c * c - 0.1036 * c * c * c * c);
}
double Camber(double c, double m, double p) {
  if (m == 0.0) return 0.0;
  // Two parabolas that meet at c = p with the common height m and are zero at c = 0 and c = 1. For
  // m other than 0, p must lie strictly between 0 and 1.
  return c < p ? m / (p * p) * (2 * p * c - c * c) : m / ((1 - p) * (1 - p)) * ((1 - 2 * p) + 2 * p * c - c * c);
}

// Filled by position in Glider, so changing the field order silently changes the shapes. Thickness
// and camber are fractions of the chord, and dihedral is the rise per unit of span.
struct Foil {
  double x0, x1;  // span from the root to the tip, along the span axis
  double rootChord, tipChord;
  double rootLeadingEdge, tipLeadingEdge;  // z of the leading edge
  double height, dihedral;                 // across the span axis
  double thickness, camber;
};

// A lifting surface lofted along the span: for a along the span and b around
// the section (trailing edge, upper side, leading edge, lower side, trailing
// edge). With bVertical the span runs along +y and the section's thickness
// along x; else the span runs along side * x and the thickness along y.
V3 FoilPoint(const Foil& f, double a, double b, double side, bool bVertical) {
  // The cosine takes c from 1 through 0 and back to 1 as b goes from 0 to 1, for example c = 0.5
  // at b = 0.25. Even steps in b therefore crowd the samples at the leading and trailing edges,
  // where the section needs them.
  const double c = 0.5 * (1.0 + std::cos(2 * PI * b));
  const double upper = b <= 0.5 ? 1.0 : -1.0;
  const double chord = f.rootChord + (f.tipChord - f.rootChord) * a;
  const double le = f.rootLeadingEdge + (f.tipLeadingEdge - f.rootLeadingEdge) * a;
  // The section thins to nothing at the tip, which closes the surface.
  const double taper = std::sqrt(std::max(0.0, 1.0 - std::pow(a, 12)));
  // Only the thickness is tapered, so at a = 1 both sides fall onto the camber line. The high
  // power keeps the effect near the tip: the factor is still about 0.85 at a = 0.9. The root
  // section stays open.
  const double across = chord * (Camber(c, f.camber, 0.4) + upper * HalfThickness(c, f.thickness) * taper);
  const double span = f.x0 + (f.x1 - f.x0) * a;
  const double z = le + chord * c;
  if (bVertical) return V3(across, span, z);
  // The rise is measured from the root, so height is the root's own y. Mirroring touches x only,
  // which gives both halves the same rise.
  return V3(side * span, f.height + f.dihedral * (span - f.x0) + across, z);
}

void AddFoil(Mesh& mesh, const Foil& f, double side, bool bVertical, int na, int nb) {
  auto surface = [&](double a, double b) { return FoilPoint(f, a, b, side, bVertical); };
  auto uv = [](double a, double b, double& u, double& t) {
    u = a;
    t = b;
  };
  // Seen from the upper side the span and the chord make the normal point
  // outwards for the right wing; mirrored parts and the fin turn it round.
  AddSurface(mesh, na, nb, surface, uv, bVertical || side < 0);
}

// Radius profile of the fuselage along its length a in [0, 1], nose first.
double FuselageRadius(double a) { return 0.17 / 0.3452 * std::sqrt(a) * std::pow(1.0 - a, 1.3); }

}  // namespace

Model Glider() {
  Model model;
  Mesh fuselage;
  fuselage.name = "fuselage";
  fuselage.material = 0;
  AddSurface(
      fuselage, 72, 48,
      [](double a, double b) {
        // The radius is 0 at both ends, which closes the hull in a point at nose and tail, and
        // peaks at about 0.17 near a = 0.28.
        const double r = FuselageRadius(a), phi = 2 * PI * b;
        // The nose is at z = -1.2 and the tail at z = 1.6. The section is 1.2 times as high as
        // wide, and its centre line rises by 0.05 towards the tail.
        return V3(r * std::cos(phi), 0.05 * a * a + 1.2 * r * std::sin(phi), -1.2 + 2.8 * a);
      },
      [](double a, double b, double& u, double& t) {
        u = a;
        t = b;
      },
      true);
  // This copies the mesh, so it must be complete by now; later changes to the local would not
  // reach the model.
  model.meshes.push_back(fuselage);

  Mesh wings;
  wings.name = "wings";
  // The root at x = 0.05 lies inside the fuselage, which hides the open root section. The tip is
  // 0.052 * 1.75 = 0.091 higher than the root.
  const Foil wing = {0.05, 1.8, 0.46, 0.18, -0.42, -0.32, 0.13, 0.052, 0.12, 0.03};
  AddFoil(wings, wing, 1.0, false, 48, 40);
  AddFoil(wings, wing, -1.0, false, 48, 40);
  model.meshes.push_back(wings);

  Mesh tail;
  tail.name = "tail";
  // Height 0.52 and leading edge 1.34 match the top of the fin below, so this forms a T tail; move
  // them together. The halves share the root section at x = 0, so there is no gap between them.
  const Foil stabiliser = {0.0, 0.5, 0.24, 0.13, 1.34, 1.40, 0.52, 0.0, 0.10, 0.0};
  AddFoil(tail, stabiliser, 1.0, false, 16, 24);
  AddFoil(tail, stabiliser, -1.0, false, 16, 24);
  // Standing upright, the span is y from 0.03 to 0.52. FoilPoint does not read height, dihedral or
  // side in this case.
  const Foil fin = {0.03, 0.52, 0.40, 0.22, 1.16, 1.34, 0.0, 0.0, 0.09, 0.0};
  AddFoil(tail, fin, 1.0, true, 16, 24);
  model.meshes.push_back(tail);

  Mesh canopy;
  canopy.name = "canopy";
  canopy.material = 1;
  AddSurface(
      canopy, 24, 32,
      [](double a, double b) {
        // theta runs from the front pole at z = -0.94 to the rear pole at z = -0.26, phi around
        // the z axis. The ellipsoid's lower part is sunk in the fuselage; its top at y = 0.24
        // stands about 0.04 clear.
        const double theta = PI * a, phi = 2 * PI * b;
        return V3(0.115 * std::sin(theta) * std::cos(phi), 0.12 + 0.12 * std::sin(theta) * std::sin(phi),
                  -0.6 - 0.34 * std::cos(theta));
      },
      [](double a, double b, double& u, double& t) {
        u = a;
        t = b;
      },
      true);
  model.meshes.push_back(canopy);

  Material body;
  body.name = "glider";
  SetColour(body.ambient, 0.3, 0.3, 0.3);
  SetColour(body.diffuse, 0.85, 0.85, 0.85);
  SetColour(body.specular, 0.6, 0.6, 0.6);
  body.shininess = 40.0f;
  // Must equal the name under which WriteSampleModels stores the picture. The glass below leaves
  // its map empty and shows plain colours.
  body.color_map = "glider_3.ppm";
  Material glass;
  glass.name = "canopy";
  SetColour(glass.ambient, 0.05, 0.05, 0.07);
  SetColour(glass.diffuse, 0.10, 0.13, 0.20);
  SetColour(glass.specular, 0.9, 0.9, 0.9);
  glass.shininess = 90.0f;
  // The order is fixed by the meshes: 0 is the body, which wings and tail use by default, and 1 is
  // the canopy.
  model.materials = {body, glass};
  return model;
}

// --- door and box -------------------------------------------------------------

Model Door() {
  Model model;
  Mesh door;
  door.name = "door";
  // W is half the width but H the full height: the door spans x from -7 to 7, y from -7 to 0 and z
  // from 0 to 0.4.
  const double W = 7.0, H = 7.0, D = 0.4;
  // Front and back carry the whole picture; the narrow sides a strip of it.
  AddRectangle(door, V3(0, 0, D), V3(1, 0, 0), V3(0, 1, 0), -W, W, -H, 0, 3.5, 2 * W, 0.5, 1.0);
  // Turning T round makes T x B point to -z and lets u grow to the right for someone behind the
  // door. u runs from -7 / 14 + 0.5 = 0 to 7 / 14 + 0.5 = 1.
  AddRectangle(door, V3(0, 0, 0), V3(-1, 0, 0), V3(0, 1, 0), -W, W, -H, 0, 3.5, 2 * W, 0.5, 1.0);
  // B points to -z, so r is the negated z: r from -0.4 to 0 covers z from 0.4 to 0. The ranges of
  // the other faces with a negative axis are swapped in the same way.
  AddRectangle(door, V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, -1), -W, W, -D, 0, 3.5, 2 * W, 0.5, 0.0);
  AddRectangle(door, V3(0, -H, 0), V3(1, 0, 0), V3(0, 0, 1), -W, W, 0, D, 3.5, 2 * W, 0.5, 0.0);
  AddRectangle(door, V3(W, 0, 0), V3(0, 0, -1), V3(0, 1, 0), -D, 0, -H, 0, 3.5, 2 * W, 0.0, 1.0);
  AddRectangle(door, V3(-W, 0, 0), V3(0, 0, 1), V3(0, 1, 0), 0, D, -H, 0, 3.5, 2 * W, 0.0, 1.0);
  model.meshes.push_back(door);

  Material m;
  m.name = "door";
  SetColour(m.ambient, 0.25, 0.25, 0.25);
  SetColour(m.diffuse, 0.8, 0.8, 0.8);
  SetColour(m.specular, 0.3, 0.3, 0.3);
  m.shininess = 30.0f;
  m.color_map = "door.ppm";
  model.materials = {m};
  return model;
}

Model Box() {
  Model model;
  const double O = 21.0;   // outside
  const double I = 20.0;   // inside
  // The walls are 1 thick all round, but the front one sits one unit nearer the origin. Ranges
  // along z therefore run from -O to F outside and from -I to FI inside, and are not symmetric.
  const double F = 20.0;   // outer face of the front wall
  const double FI = 19.0;  // inner face of the front wall
  const double A = 6.0;    // half size of the doorway
  const double CELL = 5.0, TILE = 10.0;

  // Every face is a rectangle whose tangent T and bitangent B give its
  // normal T x B. Inside, T runs to the right and B upwards as seen from
  // within, so a tiled picture stands upright on every wall.
  Mesh hull;
  hull.name = "hull";
  hull.material = 0;
  // Here z = -s, so s from -20 to 21 covers z from 20 back to -21.
  AddRectangle(hull, V3(O, 0, 0), V3(0, 0, -1), V3(0, 1, 0), -F, O, -O, O, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(-O, 0, 0), V3(0, 0, 1), V3(0, 1, 0), -O, F, -O, O, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(0, O, 0), V3(1, 0, 0), V3(0, 0, -1), -O, O, -F, O, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(0, -O, 0), V3(1, 0, 0), V3(0, 0, 1), -O, O, -O, F, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(0, 0, -O), V3(-1, 0, 0), V3(0, 1, 0), -O, O, -O, O, CELL, TILE, 0, 0);
  // The front face around the doorway.
  AddRectangle(hull, V3(0, 0, F), V3(1, 0, 0), V3(0, 1, 0), -O, O, A, O, CELL, TILE, 0, 0);
  // The upper and lower strips take the full width, so the side pieces only fill y from -A to A
  // and the four do not overlap.
  AddRectangle(hull, V3(0, 0, F), V3(1, 0, 0), V3(0, 1, 0), -O, O, -O, -A, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(0, 0, F), V3(1, 0, 0), V3(0, 1, 0), -O, -A, -A, A, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(0, 0, F), V3(1, 0, 0), V3(0, 1, 0), A, O, -A, A, CELL, TILE, 0, 0);
  // The doorway's reveals through the front wall.
  AddRectangle(hull, V3(0, A, 0), V3(1, 0, 0), V3(0, 0, 1), -A, A, FI, F, CELL, TILE, 0, 0);
  // The reveals face into the opening; this one at y = -A has x cross -z = +y. They bridge z from
  // FI to F and so join the inner and outer skins.
  AddRectangle(hull, V3(0, -A, 0), V3(1, 0, 0), V3(0, 0, -1), -A, A, -F, -FI, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(-A, 0, 0), V3(0, 0, -1), V3(0, 1, 0), -F, -FI, -A, A, CELL, TILE, 0, 0);
  AddRectangle(hull, V3(A, 0, 0), V3(0, 0, 1), V3(0, 1, 0), FI, F, -A, A, CELL, TILE, 0, 0);
  model.meshes.push_back(hull);

  Mesh inside;
  inside.name = "inside";
  inside.material = 1;
  // Added after the division by TILE, this brings the coordinates from -2..2 to 0..4 on a full
  // wall. Being a whole number, it leaves the tiled picture where it was.
  const double OFF = 2.0;
  AddRectangle(inside, V3(0, -I, 0), V3(1, 0, 0), V3(0, 0, -1), -I, I, -FI, I, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(0, I, 0), V3(1, 0, 0), V3(0, 0, 1), -I, I, -I, FI, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(I, 0, 0), V3(0, 0, 1), V3(0, 1, 0), -I, FI, -I, I, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(-I, 0, 0), V3(0, 0, -1), V3(0, 1, 0), -FI, I, -I, I, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(0, 0, -I), V3(1, 0, 0), V3(0, 1, 0), -I, I, -I, I, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(0, 0, FI), V3(-1, 0, 0), V3(0, 1, 0), -I, I, A, I, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(0, 0, FI), V3(-1, 0, 0), V3(0, 1, 0), -I, I, -I, -A, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(0, 0, FI), V3(-1, 0, 0), V3(0, 1, 0), A, I, -A, A, CELL, TILE, OFF, OFF);
  AddRectangle(inside, V3(0, 0, FI), V3(-1, 0, 0), V3(0, 1, 0), -I, -A, -A, A, CELL, TILE, OFF, OFF);
  model.meshes.push_back(inside);

  Material outer;
  outer.name = "hull";
  SetColour(outer.ambient, 0.25, 0.25, 0.25);
  SetColour(outer.diffuse, 0.75, 0.75, 0.75);
  SetColour(outer.specular, 0.1, 0.1, 0.1);
  outer.shininess = 8.0f;
  outer.color_map = "box_outer.ppm";
  Material inner;
  inner.name = "inside";
  SetColour(inner.ambient, 0.3, 0.3, 0.3);
  SetColour(inner.diffuse, 0.85, 0.85, 0.85);
  // Specular and shininess keep their defaults of zero, which leaves the inside matt.
  inner.color_map = "box_inner.ppm";
  model.materials = {outer, inner};
  return model;
}

// --- statue -------------------------------------------------------------------

namespace {

// A minimum that rounds the crease where two shapes meet. Beyond a difference of k it is the plain
// minimum; at equal inputs it is k / 4 lower, so a = b = 1 with k = 0.4 gives 0.9. k must be
// positive.
double SmoothMin(double a, double b, double k) {
  const double h = std::max(k - std::fabs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k * 0.25;
}

double Sphere(V3 p, V3 c, double r) { return Length(p - c) - r; }

double Ellipsoid(V3 p, V3 c, V3 r) {
  const V3 q = p - c;
  // k0 is 1 exactly on the surface, so the sign is exact while the distance is an approximation.
  // For a sphere it is exact: radius 2 and a point 3 away give 1.5 * 0.5 / 0.75 = 1.
  const double k0 = Length(V3(q.x / r.x, q.y / r.y, q.z / r.z));
  const double k1 = Length(V3(q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)));
  // At the centre k1 is 0 and the quotient would be 0 / 0; the distance there is the smallest
  // radius, negated.
  if (k1 < 1e-12) return -std::min(r.x, std::min(r.y, r.z));
  return k0 * (k0 - 1.0) / k1;
}

double Capsule(V3 p, V3 a, V3 b, double r) {
  const V3 pa = p - a, ba = b - a;
  // The clamp holds the nearest point between the two ends, which makes the caps round. a and b
  // must differ, or this divides by zero.
  const double h = std::min(1.0, std::max(0.0, Dot(pa, ba) / Dot(ba, ba)));
  return Length(pa - ba * h) - r;
}

// A cylinder about the y axis from y0 to y1 with rounded edges.
double RoundedCylinder(V3 p, double y0, double y1, double radius, double rounding) {
  // dx and dy are measured from a core shrunk by the rounding, which is taken off again at the
  // end. So the rounding must not exceed the radius or half the height.
  const double dx = std::sqrt(p.x * p.x + p.z * p.z) - (radius - rounding);
  const double dy = std::fabs(p.y - 0.5 * (y0 + y1)) - (0.5 * (y1 - y0) - rounding);
  const double ox = std::max(dx, 0.0), oy = std::max(dy, 0.0);
  return std::min(std::max(dx, dy), 0.0) + std::sqrt(ox * ox + oy * oy) - rounding;
}

// The statue as a signed distance (negative inside).
double Statue(V3 p) {
  // Plinth: a foot, the block, a cornice.
  double d = RoundedCylinder(p, 0.0, 1.6, 6.6, 0.3);
  // Each part starts below the top of the one before, here 1.2 against 1.6, so the union has no
  // gap.
  d = SmoothMin(d, RoundedCylinder(p, 1.2, 6.0, 6.0, 0.4), 0.3);
  d = SmoothMin(d, RoundedCylinder(p, 5.6, 7.0, 6.4, 0.3), 0.3);

  // Drapery from the hips to the plinth, with folds.
  const double theta = std::atan2(p.x, p.z);
  const double s = std::min(1.0, std::max(0.0, (p.y - 6.8) / 14.0));
  // theta jumps from PI to -PI behind the statue. Its whole-number factors 9 and 5 make the sines
  // agree on both sides of the jump; a fractional factor would tear the cloth there.
  const double folds =
      0.26 * std::sin(9.0 * theta + 0.35 * p.y) * (1.0 - 0.5 * s) + 0.12 * std::sin(5.0 * theta - 0.2 * p.y);
  const double radius = 4.6 - 1.3 * s + folds;
  const double rho = std::sqrt((p.x - 0.15) * (p.x - 0.15) + p.z * p.z);
  const double hem = 20.6 + 1.1 * std::sin(theta + 0.6);
  // Negating inputs and result turns the smooth minimum into a smooth maximum, which intersects
  // the folded column with the slab from y = 6.8 to the hem. The factor 0.7 leaves the column's
  // zero surface in place and flattens the field that the folds steepen.
  double drape = -SmoothMin(-(rho - radius) * 0.7, -std::max(p.y - hem, 6.8 - p.y), 0.4);
  d = SmoothMin(d, drape, 0.6);

  // Torso.
  double torso = Ellipsoid(p, V3(0.15, 21.6, -0.1), V3(3.2, 2.7, 2.4));
  // The torso is joined by itself first and blended into the rest afterwards. Smooth minima depend
  // on the order of joining, so reordering these lines changes the shape slightly.
  torso = SmoothMin(torso, Ellipsoid(p, V3(0.05, 24.6, 0.0), V3(2.45, 2.6, 1.9)), 1.2);
  torso = SmoothMin(torso, Ellipsoid(p, V3(0.0, 28.3, -0.1), V3(2.95, 3.3, 2.1)), 1.2);
  torso = SmoothMin(torso, Sphere(p, V3(1.3, 28.9, 1.55), 1.15), 0.6);
  torso = SmoothMin(torso, Sphere(p, V3(-1.3, 28.9, 1.55), 1.15), 0.6);
  torso = SmoothMin(torso, Capsule(p, V3(-3.1, 31.2, -0.3), V3(3.1, 31.4, -0.3), 1.05), 1.0);
  // What is left of the arms.
  torso = SmoothMin(torso, Capsule(p, V3(3.2, 31.2, -0.2), V3(3.7, 29.4, 0.2), 0.9), 0.5);
  torso = SmoothMin(torso, Capsule(p, V3(-3.2, 31.0, -0.2), V3(-3.5, 30.2, 0.0), 0.95), 0.5);
  d = SmoothMin(d, torso, 0.8);

  // Neck and head with the hair gathered behind.
  d = SmoothMin(d, Capsule(p, V3(0.0, 31.5, -0.1), V3(0.1, 34.2, 0.25), 1.0), 0.7);
  double head = Ellipsoid(p, V3(0.15, 35.8, 0.45), V3(1.45, 1.85, 1.6));
  head = SmoothMin(head, Ellipsoid(p, V3(0.15, 36.5, 0.15), V3(1.55, 1.45, 1.6)), 0.3);
  head = SmoothMin(head, Sphere(p, V3(0.1, 36.9, -1.0), 0.95), 0.4);
  head = SmoothMin(head, Ellipsoid(p, V3(0.15, 35.7, 2.0), V3(0.22, 0.5, 0.32)), 0.2);
  return SmoothMin(d, head, 0.5);
}

// Central differences, at the cost of six Statue calls. The length is kept, because the projection
// in Venus divides by its square.
V3 Gradient(V3 p) {
  const double e = 0.005;
  return V3(Statue(p + V3(e, 0, 0)) - Statue(p - V3(e, 0, 0)), Statue(p + V3(0, e, 0)) - Statue(p - V3(0, e, 0)),
            Statue(p + V3(0, 0, e)) - Statue(p - V3(0, 0, e))) *
         (0.5 / e);
}

}  // namespace

Model Venus() {
  // Surface nets: one vertex in every grid cell that the surface crosses,
  // pulled onto the surface, and a quad across every grid edge with a sign
  // change. Normals from the distance's gradient keep the shading smooth.
  const double h = 0.28;
  // The grid reaches from -7.2 to 7.36 sideways and from -0.4 to 38.8 in height, leaving a margin
  // around the statue. A surface that reached the border would be left open, since border edges
  // get no quads.
  const V3 lo(-7.2, -0.4, -7.2);
  const int nx = 52, ny = 140, nz = 52;
  auto corner = [&](int i, int j, int k) { return lo + V3(i * h, j * h, k * h); };
  std::vector<double> f((size_t)(nx + 1) * (ny + 1) * (nz + 1));
  auto at = [&](int i, int j, int k) -> double& { return f[((size_t)i * (ny + 1) + j) * (nz + 1) + k]; };
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j)
      for (int k = 0; k <= nz; ++k) at(i, j, k) = Statue(corner(i, j, k));

  Mesh mesh;
  mesh.name = "statue";
  mesh.material = 0;
  // -1 marks a cell that the surface does not cross.
  std::vector<int> cell((size_t)nx * ny * nz, -1);
  auto cellIndex = [&](int i, int j, int k) -> int& { return cell[((size_t)i * ny + j) * nz + k]; };
  // Pairs of corner numbers that differ in one bit, along i, j and k in turn. They rely on the
  // numbering below, where bit 0 is i, bit 1 is j and bit 2 is k: corner 5 is (1, 0, 1).
  static const int EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nz; ++k) {
        double v[8];
        V3 c[8];
        int inside = 0;
        for (int n = 0; n < 8; ++n) {
          const int di = n & 1, dj = (n >> 1) & 1, dk = (n >> 2) & 1;
          v[n] = at(i + di, j + dj, k + dk);
          c[n] = corner(i + di, j + dj, k + dk);
          inside += v[n] < 0;
        }
        if (inside == 0 || inside == 8) continue;
        V3 sum;
        int count = 0;
        for (const auto& e : EDGES) {
          const double a = v[e[0]], b = v[e[1]];
          if ((a < 0) == (b < 0)) continue;
          // Linear crossing point: a = -0.1 and b = 0.3 give 0.25 of the way. The signs differ
          // here, so a - b is not zero.
          sum = sum + c[e[0]] + (c[e[1]] - c[e[0]]) * (a / (a - b));
          ++count;
        }
        // count is at least 1, since a cube with mixed corners has an edge that joins an inside
        // and an outside corner.
        V3 p = sum * (1.0 / count);
        for (int it = 0; it < 3; ++it) {
          const V3 g = Gradient(p);
          const double gg = Dot(g, g);
          if (gg < 1e-12) break;
          // A Newton step along the gradient onto the zero surface. A vanishing gradient or a step
          // longer than a cell ends the loop with the last good point, so no vertex is flung away.
          const V3 q = p - g * (Statue(p) / gg);
          if (Length(q - p) > h) break;
          p = q;
        }
        // u runs from 0 to 2 around the statue, with 1 at the front, and t grows by 1 for each
        // 13.33 of height.
        const double u = (std::atan2(p.x, p.z) / (2 * PI) + 0.5) * 2.0;
        // Vertex and normal are added in pairs, so the stored index serves both lists. That holds
        // only until the first seam copy, so this loop must finish before the quads are made.
        cellIndex(i, j, k) = mesh.AddVertex(p, u, p.y / (40.0 / 3.0));
        mesh.AddNormal(Gradient(p));
      }

  std::map<int, int> wrapped;  // vertex -> its copy with u + 2, across the seam behind the statue
  auto addQuad = [&](int q0, int q1, int q2, int q3, bool bReverse) {
    // The loops below pass only cells around an edge with a sign change, and these have a vertex;
    // the test guards the indexing.
    if (q0 < 0 || q1 < 0 || q2 < 0 || q3 < 0) return;
    // Swapping two opposite corners reverses the winding and keeps the ring order.
    if (bReverse) std::swap(q1, q3);
    int tris[2][3];
    const V3 p0 = mesh.vertices[q0].p, p1 = mesh.vertices[q1].p, p2 = mesh.vertices[q2].p, p3 = mesh.vertices[q3].p;
    // Cutting along the shorter diagonal avoids sliver triangles.
    if (Length(p2 - p0) <= Length(p3 - p1)) {
      const int t[2][3] = {{q0, q1, q2}, {q0, q2, q3}};
      std::copy(&t[0][0], &t[0][0] + 6, &tris[0][0]);
    } else {
      const int t[2][3] = {{q1, q2, q3}, {q1, q3, q0}};
      std::copy(&t[0][0], &t[0][0] + 6, &tris[0][0]);
    }
    for (auto& t : tris) {
      int vi[3] = {t[0], t[1], t[2]};
      const double umax = std::max(mesh.vertices[t[0]].u, std::max(mesh.vertices[t[1]].u, mesh.vertices[t[2]].u));
      for (int n = 0; n < 3; ++n) {
        // With u of 1.95, 1.98 and 0.03 the limit is 0.98, so the last corner is replaced by its
        // copy at 2.03. Otherwise the picture would run backwards through the triangle.
        if (mesh.vertices[t[n]].u >= umax - 1.0) continue;
        // The map yields one copy per vertex, which neighbouring triangles then share.
        auto found = wrapped.find(t[n]);
        if (found == wrapped.end()) {
          const Vertex copy = mesh.vertices[t[n]];
          found = wrapped.emplace(t[n], mesh.AddVertex(copy.p, copy.u + 2.0, copy.t)).first;
        }
        vi[n] = found->second;
      }
      mesh.AddTriangle(vi[0], vi[1], vi[2], t[0], t[1], t[2]);
    }
  };
  for (int i = 0; i < nx; ++i)
    for (int j = 1; j < ny; ++j)
      for (int k = 1; k < nz; ++k) {
        // This edge runs along i and is ringed by four cells in j and k, which is why those two
        // start at 1. The ring winds about +i, the outward direction if the start is inside;
        // otherwise it is reversed. The next two loops do the same for j and k.
        const bool a = at(i, j, k) < 0, b = at(i + 1, j, k) < 0;
        if (a != b)
          addQuad(cellIndex(i, j - 1, k - 1), cellIndex(i, j, k - 1), cellIndex(i, j, k), cellIndex(i, j - 1, k), !a);
      }
  for (int i = 1; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (int k = 1; k < nz; ++k) {
        const bool a = at(i, j, k) < 0, b = at(i, j + 1, k) < 0;
        if (a != b)
          addQuad(cellIndex(i - 1, j, k - 1), cellIndex(i - 1, j, k), cellIndex(i, j, k), cellIndex(i, j, k - 1), !a);
      }
  for (int i = 1; i < nx; ++i)
    for (int j = 1; j < ny; ++j)
      for (int k = 0; k < nz; ++k) {
        const bool a = at(i, j, k) < 0, b = at(i, j, k + 1) < 0;
        if (a != b)
          addQuad(cellIndex(i - 1, j - 1, k), cellIndex(i, j - 1, k), cellIndex(i, j, k), cellIndex(i - 1, j, k), !a);
      }
  // Normal records stay one per surface point; the seam's copies share them.
  Model model;
  model.meshes.push_back(mesh);

  Material marble;
  marble.name = "marble";
  SetColour(marble.ambient, 0.3, 0.3, 0.3);
  SetColour(marble.diffuse, 0.9, 0.9, 0.88);
  SetColour(marble.specular, 0.25, 0.25, 0.25);
  marble.shininess = 20.0f;
  marble.color_map = "venus.ppm";
  model.materials = {marble};
  return model;
}

// --- colour maps --------------------------------------------------------------

Image GliderMap() {
  Image image(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // 128 / 8 = 16 noise cells, equal to the period, so the picture's edges match when it
      // repeats.
      double c = 0.93 + 0.03 * (PeriodicNoise(x / 8.0, y / 8.0, 16, 11) - 0.5);
      if (x % 16 == 0) c -= 0.06;  // panel lines across the length and the span
      // The red band replaces the panel line at x = 112. As u follows the span, it lies near the
      // wing tips.
      if (x >= 110 && x < 118)
        image.Set(x, y, 0.80, 0.12, 0.10);
      else
        image.Set(x, y, c, c, c * 1.01);
    }
  return image;
}

Image DoorMap() {
  Image image(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Brushed steel.
      double c = 0.42 + 0.08 * (PeriodicNoise(x / 2.0, y / 16.0, 64, 21) - 0.5);
      // The noise cells are 2 pixels wide and 16 high, which draws the grain out down the picture.
      // Later steps paint over earlier ones: steel, frame, rivets, stripes.
      double r = c * 0.97, g = c, b = c * 1.06;
      const int edge = std::min(std::min(x, 127 - x), std::min(y, 127 - y));
      // The bevel darkens from 0.55 at the border to 0.43 four pixels in.
      if (edge < 5) r = g = b = 0.55 - 0.03 * edge;
      // Rivets along the frame.
      for (int k = 8; k < 128; k += 16)
        for (const int cy : {8, 119}) {
          const double d = std::hypot(x + 0.5 - k, y + 0.5 - cy);
          if (d < 2.2) r = g = b = 0.7 - 0.1 * d;
        }
      // Warning stripes along the meeting edge and the far edge alike.
      if ((y >= 12 && y < 26) || (y >= 102 && y < 116)) {
        // x + y is constant along a diagonal, so the stripes slant, each 10 pixels wide in x.
        const bool bYellow = ((x + y) / 10) % 2 == 0;
        r = bYellow ? 0.92 : 0.08;
        g = bYellow ? 0.74 : 0.08;
        b = bYellow ? 0.10 : 0.08;
      }
      image.Set(x, y, r, g, b);
    }
  return image;
}

Image BoxOuterMap() {
  Image image(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double n = PeriodicFbm(x / 32.0, y / 32.0, 8, 4, 31) - 0.5;
      double r = 0.36 + 0.10 * n, g = 0.40 + 0.10 * n, b = 0.46 + 0.10 * n;
      // Four panels with grooves between them and bolts in their corners.
      const int px = x % 128, py = y % 128;
      if (px < 3 || py < 3) r = g = b = 0.16;
      // Folding the panel about its middle lets one test draw four bolts: px = 12 and px = 116
      // both give 12.
      const int bx = std::min(px, 128 - px), by = std::min(py, 128 - py);
      const double d = std::hypot(bx - 12.0, by - 12.0);
      if (d < 4.0) {
        const double lit = 0.62 - 0.06 * d;
        r = g = b = lit;
      }
      image.Set(x, y, r, g, b);
    }
  return image;
}

Image BoxInnerMap() {
  Image image(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int tx = x / 64, ty = y / 64;
      // The hash takes the tile's number, so a tile has one tint throughout; the noise varies
      // within it.
      const double shade = 0.03 * (Hash(tx, ty, 41) - 0.5) + 0.03 * (PeriodicNoise(x / 16.0, y / 16.0, 16, 43) - 0.5);
      double r = 0.86 + shade, g = 0.85 + shade, b = 0.82 + shade;
      if (x % 64 < 3 || y % 64 < 3) r = g = b = 0.55;
      image.Set(x, y, r, g, b);
    }
  return image;
}

Image VenusMap() {
  Image image(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double X = x / 256.0, Y = y / 256.0;
      const double turbulence = PeriodicFbm(X * 8.0, Y * 8.0, 8, 5, 51);
      // Sharp veins where the sine crosses zero: a sine of 0.1 still gives 0.35, one of 0.5 only
      // 0.001. The phase grows by whole turns across the picture, two in X and one in Y, so the
      // veins join up when it repeats.
      const double vein = std::pow(1.0 - std::fabs(std::sin(2 * PI * (2 * X + Y) + 7.0 * turbulence)), 10.0);
      const double grain = 0.04 * (PeriodicFbm(X * 32.0, Y * 32.0, 32, 2, 57) - 0.5);
      const double c = 0.93 + grain - 0.22 * vein;
      image.Set(x, y, c, c * 0.99, c * 0.955);
    }
  return image;
}

// --- benchmark model ------------------------------------------------------------

Model Terrain(int nx, int nz) {
  Model model;
  Mesh ground;
  ground.name = "terrain";
  AddSurface(
      ground, nx, nz,
      [](double a, double b) {
        // z falls as b grows, so the cross product of the a and b directions points up and no flip
        // is needed.
        const double x = -50.0 + 100.0 * a, z = 25.0 - 50.0 * b;
        return V3(x, 2.0 * std::sin(0.3 * x) * std::cos(0.4 * z), z);
      },
      [](double a, double b, double& u, double& t) {
        // One repeat covers 10 units both ways, 100 / 10 and 50 / 5, so the texture is not
        // stretched in plan.
        u = 10.0 * a;
        t = 5.0 * b;
      },
      false);
  model.meshes.push_back(ground);
  Material m;
  m.name = "ground";
  model.materials = {m};
  return model;
}

bool WriteSampleModels(const std::string& folder) {
  // An empty folder stays empty, which makes the names relative to the current directory.
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // The chain stops at the first failure: later models are not even built, and files already
  // written stay behind.
  return WriteMs3dAscii(Glider(), dir + "glider_3.txt") && WritePpm(GliderMap(), dir + "glider_3.ppm") &&
         WriteMs3dAscii(Door(), dir + "door.txt") && WritePpm(DoorMap(), dir + "door.ppm") &&
         WriteMs3dAscii(Box(), dir + "box_l.txt") && WritePpm(BoxOuterMap(), dir + "box_outer.ppm") &&
         WritePpm(BoxInnerMap(), dir + "box_inner.ppm") && WriteMs3dAscii(Venus(), dir + "venus.txt") &&
         WritePpm(VenusMap(), dir + "venus.ppm");
}

}  // namespace modelgen
