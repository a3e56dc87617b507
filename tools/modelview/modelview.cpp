// Renders the sample models with the program's own reader and renderer into
// PNG files, for looking at them: each model on its own, a station with its
// doors and the statue, and the flight at chosen times of the timeline, with
// the camera, glider and stations placed as the demo places them and every
// material drawn with fixed-function lighting.
//
//   modelview <output folder> [time ...]
//
// Run from the repository root, on an X display.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ms3d_ascii.h"
#include "sylvar_main.h"

namespace {

const int WIDTH = 1024, HEIGHT = 768;

// The object is returned even when the file can't be opened, after a message on stderr, so the
// pointer is never null and the run goes on.
Ms3dModel* Load(const char* path) {
  Ms3dModel* model = new Ms3dModel();
  if (!model->Load(path)) std::fprintf(stderr, "cannot open %s\n", path);
  return model;
}

// Reads the frame straight after drawing: the window is double-buffered and nothing here swaps, so
// glReadPixels takes the back buffer. DevIL picks the file format from the path's extension.
void Save(const std::string& path) {
  std::vector<unsigned char> pixels((size_t)WIDTH * HEIGHT * 3);
  // Rows must be packed tightly to match the buffer. A width of 1024 gives 3072 bytes, already a
  // multiple of four, but 1023 would give 3069 and be padded under GL's default alignment.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  ILuint image;
  ilGenImages(1, &image);
  ilBindImage(image);
  ilTexImage(WIDTH, HEIGHT, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom-up, as DevIL's new images do.
  ilEnable(IL_FILE_OVERWRITE);
  if (!ilSaveImage(path.c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  ilDeleteImages(1, &image);
  std::printf("%s\n", path.c_str());
}

// Leaves the modelview matrix current and at identity, so the caller's gluLookAt comes next and
// transforms left by an earlier picture are dropped.
void Begin(double fovy, double fNear, double fFar) {
  glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fovy, (double)WIDTH / HEIGHT, fNear, fFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The frame's fixed-function light and material, as the frame loop sets them.
void Light(const float* position) {
  static const GLfloat noAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const GLfloat whiteDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat white01[4] = {0.1f, 0.1f, 0.1f, 0.0f};
  glEnable(GL_LIGHT0);
  // GL transforms the position by the modelview matrix of this moment, so Light has to run after
  // the camera is set and before any object's own transform.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, whiteDiffuse);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, whiteDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, whiteDiffuse);
  glMaterialfv(GL_FRONT, GL_AMBIENT, white01);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, whiteDiffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, noAmbient);
  glMaterialfv(GL_FRONT, GL_EMISSION, white01);
  // From here the current colour replaces the ambient and diffuse values set above, which is why
  // callers set glColor3f after Light. Specular and emission stay as set.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_LIGHTING);
}

// Draws both door halves from the one lower-half model, each moved fOpening away from the middle.
// At 6 their edges stand at y = -6 and y = 6, clearing the 12-unit doorway.
void DrawStation(int i, float fOpening) {
  glPushMatrix();
  glTranslatef(0.0f, -fOpening, 20.0f);
  glScalef(1.05f, 1.05f, 0.98f);
  // Applied before the scale, this puts the door's back at z = 20 + 0.98 * 0.01, just off the
  // wall's outer face at 20, so the two don't fight for depth.
  glTranslatef(0.0f, 0.0f, 0.01f);
  doorModels[i]->Draw(true);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0.0f, fOpening, 20.0f);
  // A half turn about z makes the lower half the upper one. Unlike a mirroring scale it keeps the
  // winding order, which back-face culling relies on.
  glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
  glScalef(1.05f, 1.05f, 0.98f);
  glTranslatef(0.0f, 0.0f, 0.01f);
  doorModels[i]->Draw(true);
  glPopMatrix();
  glPushMatrix();
  stationModels[i]->Draw(true);
  glPopMatrix();
}

// The main scene at clock time t: camera, glider, the four stations, the
// statue in station 1 during the charcoal phase and in station 3 where the
// shadow scene draws it.
void Flight(float t) {
  // The tracks are read one unit ahead of the clock: t = 20 samples them at 21. InitTracks must
  // have run before.
  const float fTrack = t + 1.0f;
  doorPose = doorTrack.EvaluateAtTime(fTrack);
  modelPose = modelTrack.EvaluateAtTime(fTrack);
  cameraPose = cameraTrack.EvaluateAtTime(fTrack);
  Begin(90.0, 0.3, 150.0);
  gluLookAt(0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  cameraPose.Translate();
  cameraPose.Rotate();
  modelPose.TranslateInverse();
  // The light swings along x by 50 degrees per unit of time: at t = 9 the angle is 450 degrees, so
  // x = 400.
  const float light[4] = {(float)(400.0 * std::sin(50.0 * t * 3.14159265358979323846 / 180.0)), 200.0f, 200.0f, 1.0f};
  Light(light);

  glColor3f(0.3f, 0.3f, 0.3f);
  glPushMatrix();
  modelPose.Translate();
  modelPose.Rotate();
  pGliderModel->Draw(true);
  glPopMatrix();

  // The door track's pose carries no placement: its first four numbers are the openings of
  // stations 0 to 3, where 1 means 6 units per half.
  const float openings[4] = {doorPose.m_fX, doorPose.m_fY, doorPose.m_fZ, doorPose.m_fRotX};
  const float positions[4][3] = {{0, 0, -30}, {100, 0, -30}, {-100, 0, -30}, {0, -100, -30}};
  for (int i = 0; i < 4; ++i) {
    glPushMatrix();
    glTranslatef(positions[i][0], positions[i][1], positions[i][2]);
    glPushMatrix();
    DrawStation(i, 6.0f * openings[i]);
    glPopMatrix();
    if (i == 1 && 40.0f < t && t < 60.0f) {
      // Still in the station's frame, whose floor is at y = -20; at half size the 38-unit statue
      // stands 19 tall.
      glTranslatef(0.0f, -20.0f, 0.0f);
      glScalef(0.5f, 0.5f, 0.5f);
      pVenusModel->Draw(true);
    }
    glPopMatrix();
  }
  if (85.0f < t && t < 109.0f) {
    glPushMatrix();
    glTranslatef(0.0f, -120.0f, -30.0f);
    // The two scales multiply to 0.3, so the statue is 11.4 units tall. The offset between them
    // grows only by 6, to 2.7 in x and z, and the half turn faces it along -z.
    glScalef(6.0f, 6.0f, 6.0f);
    glTranslatef(0.45f, 0.0f, 0.45f);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glScalef(0.05f, 0.05f, 0.05f);
    pVenusModel->Draw(true);
    glPopMatrix();
  }
  glDisable(GL_LIGHTING);
}

// The callback is a plain function pointer, so the lambdas can't capture and reach the models
// through globals. They may leave the modelview matrix changed, since Begin resets it.
void Still(const char* name, const std::string& folder, double ex, double ey, double ez, double cx, double cy,
           double cz, double fNear, double fFar, void (*draw)()) {
  Begin(45.0, fNear, fFar);
  gluLookAt(ex, ey, ez, cx, cy, cz, 0.0, 1.0, 0.0);
  const float light[4] = {(float)ex + 40.0f, (float)ey + 60.0f, (float)ez + 30.0f, 1.0f};
  Light(light);
  glColor3f(0.3f, 0.3f, 0.3f);
  draw();
  glDisable(GL_LIGHTING);
  Save(folder + "/" + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the argument count is checked because it removes the options GLUT itself
  // understands from argv.
  glutInit(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [time ...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(WIDTH, HEIGHT);
  // Creates the GL context that glewInit and the GL calls below need.
  glutCreateWindow("modelview");
  glewInit();
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);

  // While InitTracks runs, stdout points at /dev/null, so its printing stays out of the list of
  // written paths that Save prints.
  std::FILE* saved = stdout;
  stdout = std::fopen("/dev/null", "w");
  InitTracks();
  std::fclose(stdout);
  stdout = saved;

  pGliderModel = Load("data/models/glider_3.txt");
  for (int i = 0; i < 4; ++i) {
    doorModels.push_back(Load("data/models/door.txt"));
    stationModels.push_back(Load("data/models/box_l.txt"));
  }
  pVenusModel = Load("data/models/venus.txt");

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  // Scaling also changes the normals' length: at a scale of 0.5 they would come out twice as long
  // and light the statue too brightly.
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);

  Still("glider", folder, -3.2, 1.6, -3.4, 0.0, 0.0, 0.1, 0.1, 100.0, [] { pGliderModel->Draw(true); });
  Still("glider_top", folder, 0.0, 5.5, 0.3, 0.0, 0.0, 0.2, 0.1, 100.0, [] { pGliderModel->Draw(true); });
  Still("station", folder, 40.0, 25.0, 80.0, 0.0, 0.0, 0.0, 1.0, 400.0, [] { DrawStation(0, 3.0f); });
  Still("station_open", folder, 0.0, 0.0, 60.0, 0.0, 0.0, 0.0, 1.0, 400.0, [] { DrawStation(0, 6.0f); });
  Still("station_inside", folder, 12.0, 8.0, 17.0, -2.0, -10.0, -10.0, 0.3, 400.0, [] {
    DrawStation(0, 0.0f);
    glTranslatef(0.0f, -20.0f, 0.0f);
    glScalef(0.5f, 0.5f, 0.5f);
    pVenusModel->Draw(true);
  });
  Still("statue", folder, 18.0, 30.0, 55.0, 0.0, 19.0, 0.0, 1.0, 400.0, [] { pVenusModel->Draw(true); });
  Still("statue_head", folder, 4.0, 36.0, 9.0, 0.0, 34.0, 0.0, 0.5, 400.0, [] { pVenusModel->Draw(true); });

  std::vector<float> times;
  // Text that isn't a number becomes time 0.
  for (int i = 2; i < argc; ++i) times.push_back((float)std::atof(argv[i]));
  if (times.empty())
    times = {0, 9, 12, 15.5f, 20, 36, 44, 45.5f, 50, 56, 63, 64.5f, 70, 81, 82.5f, 89, 89.8f, 94, 104, 111};
  for (float t : times) {
    Flight(t);
    char name[64];
    // Zero padding keeps the names in time order: 9 gives flight_009.0.png. Times that round to
    // the same tenth share a name, and the later picture replaces the earlier.
    std::snprintf(name, sizeof name, "/flight_%05.1f.png", t);
    Save(folder + name);
  }
  return 0;
}
