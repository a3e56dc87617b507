// The sample models in data/models: they load in full, and they fit the
// choreography: along the whole flight neither the glider nor the camera
// passes through a station's walls, a door or a statue, and the glider flies
// into every station through its doorway.
#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ms3d_ascii.h"
#include "sylvar_main.h"
#include "vecmath.h"

namespace {

struct P3 {
  double x, y, z;
};

struct Box3 {
  P3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  void Add(const P3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bool Contains(const P3& p, double margin = 0.0) const {
    return p.x > lo.x - margin && p.x < hi.x + margin && p.y > lo.y - margin && p.y < hi.y + margin &&
           p.z > lo.z - margin && p.z < hi.z + margin;
  }
};

Box3 Bounds(const Ms3dModel& model, int meshFrom = 0, int meshTo = -1) {
  Box3 b;
  if (meshTo < 0) meshTo = model.num_meshes;
  for (int i = meshFrom; i < meshTo; ++i)
    for (int j = 0; j < model.meshes[i].num_vertices; ++j) {
      const Ms3dVertex& v = model.meshes[i].vertices[j];
      b.Add({v.x, v.y, v.z});
    }
  return b;
}

std::unique_ptr<Ms3dModel> LoadSample(const char* name) {
  auto model = std::make_unique<Ms3dModel>();
  EXPECT_TRUE(model->Load((std::string("data/models/") + name).c_str())) << name;
  return model;
}

class SampleModels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ilInit();
    iluInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
  }
};

}  // namespace

// Materials follow the meshes in every file, so materials read in full with
// their colour maps mean the whole file was read.
TEST_F(SampleModels, LoadInFullWithTheirColourMaps) {
  for (const char* name : {"glider_3.txt", "door.txt", "box_l.txt", "venus.txt"}) {
    SCOPED_TRACE(name);
    auto model = LoadSample(name);
    ASSERT_GE(model->num_materials, 1);
    ASSERT_GE(model->num_meshes, 1);
    for (int i = 0; i < model->num_meshes; ++i) {
      const Ms3dMesh& m = model->meshes[i];
      EXPECT_GT(m.num_triangles, 0);
      EXPECT_GE(model->material_indices[i], 0);
      EXPECT_LT(model->material_indices[i], model->num_materials);
      for (int j = 0; j < m.num_triangles; ++j)
        for (int k = 0; k < 3; ++k) {
          ASSERT_LT((unsigned)m.triangles[j].v[k], (unsigned)m.num_vertices);
          ASSERT_LT((unsigned)m.triangles[j].n[k], (unsigned)m.num_normals);
        }
    }
    for (int i = 0; i < model->num_materials; ++i) {
      const Ms3dMaterial& m = model->materials[i];
      EXPECT_NE(m.name[0], '\0');
      if (m.color_map[0] == '\0') continue;
      ASSERT_NE(m.texture, 0u) << m.color_map;
      EXPECT_EQ(m.target, (GLenum)GL_TEXTURE_2D);
      GLint width = 0, height = 0;
      glBindTexture(GL_TEXTURE_2D, m.texture);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
      EXPECT_GE(width, 64) << m.color_map;
      EXPECT_EQ(width & (width - 1), 0) << m.color_map;
      EXPECT_EQ(height & (height - 1), 0) << m.color_map;
    }
  }
  // The wiring at start-up writes these materials.
  EXPECT_GE(LoadSample("glider_3.txt")->num_materials, 1);
  EXPECT_GE(LoadSample("venus.txt")->num_materials, 1);
  auto box = LoadSample("box_l.txt");
  ASSERT_GE(box->num_materials, 2);
  EXPECT_NE(box->materials[1].color_map[0], '\0') << "station 1 keeps the target of material 1";
}

// The inner walls carry u to the right and v upwards, as seen from inside,
// so a tiled rock picture stands upright on every wall: every tangent lies
// in its wall and the binormal points up (or, on floor and ceiling, along z).
TEST_F(SampleModels, InnerWallsHaveTangentsAlongTheirTiles) {
  auto box = LoadSample("box_l.txt");
  int walls = 0;
  for (int i = 0; i < box->num_meshes; ++i) {
    if (box->material_indices[i] != 1) continue;
    const Ms3dMesh& m = box->meshes[i];
    for (int j = 0; j < m.num_normals; ++j) {
      const Ms3dNormal& r = m.normals[j];
      const Vec3 n(r.normal[0], r.normal[1], r.normal[2]), t(r.tangent[0], r.tangent[1], r.tangent[2]);
      EXPECT_NEAR(t.Length(), 1.0f, 1e-5f);
      EXPECT_NEAR(Dot(n, t), 0.0f, 1e-5f);
      if (std::fabs(r.normal[1]) < 0.5f) {
        EXPECT_NEAR(r.binormal[1], 1.0f, 1e-5f);
        ++walls;
      }
    }
  }
  EXPECT_GT(walls, 0);
}

namespace {

// Ray parity against a model's closed surface, in the model's frame.
bool InsideSolid(const Ms3dModel& model, const P3& p) {
  const double dx = 1.0, dy = 0.0013, dz = 0.0017;  // off every edge direction of the walls
  int crossings = 0;
  for (int i = 0; i < model.num_meshes; ++i) {
    const Ms3dMesh& m = model.meshes[i];
    for (int j = 0; j < m.num_triangles; ++j) {
      const Ms3dVertex& a = m.vertices[m.triangles[j].v[0]];
      const Ms3dVertex& b = m.vertices[m.triangles[j].v[1]];
      const Ms3dVertex& c = m.vertices[m.triangles[j].v[2]];
      const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      const double h[3] = {dy * e2[2] - dz * e2[1], dz * e2[0] - dx * e2[2], dx * e2[1] - dy * e2[0]};
      const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
      if (std::fabs(det) < 1e-12) continue;
      const double s[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
      const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
      if (u < 0 || u > 1) continue;
      const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
      const double v = (dx * q[0] + dy * q[1] + dz * q[2]) / det;
      if (v < 0 || u + v > 1) continue;
      if ((e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det > 0) ++crossings;
    }
  }
  return crossings % 2 == 1;
}

Matrix4 Current() {
  Matrix4 m;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.m_fData);
  return m;
}

P3 Apply(const Matrix4& m, const P3& p) {
  const float* d = m.m_fData;
  return {d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12], d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13],
          d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14]};
}

double Distance(const P3& a, const P3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

const float STATIONS[4][3] = {{0, 0, -30}, {100, 0, -30}, {-100, 0, -30}, {0, -100, -30}};

}  // namespace

TEST_F(SampleModels, GliderAndCameraFlyThroughTheOpenDoorsAndNeverThroughAWall) {
  ::testing::internal::CaptureStdout();
  InitTracks();
  ::testing::internal::GetCapturedStdout();

  auto glider = LoadSample("glider_3.txt");
  auto box = LoadSample("box_l.txt");
  auto door = LoadSample("door.txt");
  auto venus = LoadSample("venus.txt");
  const Box3 outer = Bounds(*box);
  Box3 room;
  for (int i = 0; i < box->num_meshes; ++i)
    if (box->material_indices[i] == 1) {
      const Box3 b = Bounds(*box, i, i + 1);
      room.Add(b.lo);
      room.Add(b.hi);
    }
  const Box3 doorBounds = Bounds(*door);
  const Box3 statue = Bounds(*venus);

  // Points of the glider's surface, every vertex of the wing and tail tips
  // included: the extremes along each axis and a spread of the rest.
  std::vector<P3> points;
  for (int i = 0; i < glider->num_meshes; ++i)
    for (int j = 0; j < glider->meshes[i].num_vertices; j += 13) {
      const Ms3dVertex& v = glider->meshes[i].vertices[j];
      points.push_back({v.x, v.y, v.z});
    }
  const Box3 gb = Bounds(*glider);
  for (const Ms3dModel* m : {glider.get()})
    for (int i = 0; i < m->num_meshes; ++i)
      for (int j = 0; j < m->meshes[i].num_vertices; ++j) {
        const Ms3dVertex& v = m->meshes[i].vertices[j];
        if (v.x == gb.lo.x || v.x == gb.hi.x || v.y == gb.lo.y || v.y == gb.hi.y || v.z == gb.lo.z || v.z == gb.hi.z)
          points.push_back({v.x, v.y, v.z});
      }

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const double STEP = 0.004;
  std::vector<P3> previous;
  double maxStep = 0;
  int collisions = 0;
  bool entered[4] = {false, false, false, false};
  for (int n = 0; n * STEP < 120.0; ++n) {
    const float fTime = (float)(n * STEP), fTrack = fTime + 1.0f;
    const Keyframe glide = modelTrack.EvaluateAtTime(fTrack);
    const Keyframe cam = cameraTrack.EvaluateAtTime(fTrack);
    const Keyframe doors = doorTrack.EvaluateAtTime(fTrack);

    glLoadIdentity();
    glide.Translate();
    glide.Rotate();
    const Matrix4 toWorld = Current();
    // The camera as the frame places it; its eye is the view's inverse at the origin.
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    cam.Translate();
    cam.Rotate();
    glide.TranslateInverse();
    Matrix4 eyeToWorld;
    eyeToWorld.SetInverse(Current());
    const P3 eye = Apply(eyeToWorld, {0, 0, 0});

    std::vector<P3> world;
    for (const P3& p : points) world.push_back(Apply(toWorld, p));
    world.push_back(eye);
    std::vector<P3> last;
    last.swap(previous);
    previous = world;

    const P3 origin = Apply(toWorld, {0, 0, 0});
    const float openings[4] = {doors.m_fX, doors.m_fY, doors.m_fZ, doors.m_fRotX};
    for (int s = 0; s < 4; ++s) {
      const P3 at = {origin.x - STATIONS[s][0], origin.y - STATIONS[s][1], origin.z - STATIONS[s][2]};
      if (room.Contains(at, -2.0)) entered[s] = true;

      // The two door halves as the station draws them.
      Matrix4 halves[2];
      for (int h = 0; h < 2; ++h) {
        const float opening = 6.0f * openings[s];
        glLoadIdentity();
        glTranslatef(STATIONS[s][0], STATIONS[s][1], STATIONS[s][2]);
        glTranslatef(0.0f, h == 0 ? -opening : opening, 20.0f);
        if (h == 1) glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
        glScalef(1.05f, 1.05f, 0.98f);
        glTranslatef(0.0f, 0.0f, 0.01f);
        halves[h].SetInverse(Current());
      }
      for (size_t k = 0; k < world.size(); ++k) {
        const P3 p = {world[k].x - STATIONS[s][0], world[k].y - STATIONS[s][1], world[k].z - STATIONS[s][2]};
        if (!outer.Contains(p, 1.0)) continue;
        if (!last.empty()) maxStep = std::max(maxStep, Distance(world[k], last[k]));
        const char* what = nullptr;
        if (outer.Contains(p) && !room.Contains(p) && InsideSolid(*box, p)) what = "a wall";
        for (const Matrix4& half : halves)
          if (doorBounds.Contains(Apply(half, world[k]))) what = "a door";
        // The statue at half size in station 1 during the charcoal phase, and
        // where the shadow scene draws it in station 3.
        if (s == 1 && 40.0f < fTime && fTime < 60.0f) {
          const P3 q = {p.x / 0.5, (p.y + 20.0) / 0.5, p.z / 0.5};
          if (statue.Contains(q)) what = "the statue";
        }
        if (s == 3 && 85.0f < fTime && fTime < 109.0f) {
          const P3 q = {-(p.x - 2.7) / 0.3, (p.y + 20.0) / 0.3, -(p.z - 2.7) / 0.3};
          if (statue.Contains(q)) what = "the statue";
        }
        if (what != nullptr && collisions++ < 10)
          ADD_FAILURE() << (k + 1 == world.size() ? "camera" : "glider") << " inside " << what << " of station " << s
                        << " at time " << fTime << " (" << p.x << ", " << p.y << ", " << p.z << ")";
      }
    }
  }
  glPopMatrix();
  EXPECT_EQ(collisions, 0);
  // Near the stations the steps are fine enough that nothing can step over
  // a door's thickness.
  EXPECT_LT(maxStep, 0.35);
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(entered[s]) << "station " << s;
}
