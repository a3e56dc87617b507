// MilkShape 3D ASCII models: the records of a loaded model (meshes with their
// vertices, normals and triangles, and materials), the reader of the modeller's
// text files, the tangent frames of the normal records and the drawing with
// display lists.
#pragma once

#include <GL/glew.h>

#include <cstdio>
#include <string>

class AShader;
class Ms3dModel;

// A position with its texture coordinate; v holds 1 - v of the file.
class Ms3dVertex {
 public:
  float x, y, z;
  float u, v;
};

// Three corners: indices into the mesh's vertices and into its normal records.
class Ms3dTriangle {
 public:
  int v[3];
  int n[3];
};

// A normal as the file gives it, with the tangent frame built for it.
class Ms3dNormal {
 public:
  float normal[3];
  float tangent[3];
  float binormal[3];
};

class Ms3dMesh {
 public:
  Ms3dMesh();
  ~Ms3dMesh();
  Ms3dMesh(const Ms3dMesh&) = delete;
  Ms3dMesh& operator=(const Ms3dMesh&) = delete;

  // Reads the mesh's lines from the open model file, positioned after the
  // mesh's header line. False at the first line that is missing or does not
  // convert as required.
  bool Load(FILE* fp);
  // The compact text form: positions, texture coordinates and vertex indices.
  bool SaveText(const char* path);
  bool LoadText(const char* path);
  // Plain immediate-mode triangles: normal, texture coordinate, position.
  void DrawImmediate();

  int num_vertices;
  Ms3dVertex* vertices;
  int num_triangles;
  Ms3dTriangle* triangles;
  int num_normals;
  Ms3dNormal* normals;
  GLuint display_list;  // compiled by the first draw; never deleted
};

class Ms3dMaterial {
 public:
  Ms3dMaterial();
  ~Ms3dMaterial();
  Ms3dMaterial(const Ms3dMaterial&) = delete;
  Ms3dMaterial& operator=(const Ms3dMaterial&) = delete;

  // Reads the material's nine lines, then loads its colour map.
  bool Load(FILE* fp);
  // Loads the colour map from the model file's folder into a new texture.
  void LoadTexture();
  // Colours, texture and shader pair of the material become current.
  void Activate();
  // Undoes the texture and shader part of Activate.
  void Deactivate();

  Ms3dModel* model;
  AShader* vertex_shader;    // not owned
  AShader* fragment_shader;  // not owned
  GLuint texture;            // 0: no texture; never deleted
  GLenum target;
  char name[32];
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float emissive[4];
  float shininess;
  float transparency;
  char color_map[32];  // relative to the model file's folder; empty: none
  char alpha_map[32];
};

class Ms3dModel {
 public:
  Ms3dModel();
  ~Ms3dModel();
  Ms3dModel(const Ms3dModel&) = delete;
  Ms3dModel& operator=(const Ms3dModel&) = delete;

  // False only when the file cannot be opened; a format error stops the
  // reading and keeps what was read.
  bool Load(const char* path);
  void LoadTextures();
  // Draws every mesh from its display list, with its material or without.
  void Draw(bool bUseMaterials);
  // A unit tangent orthogonal to the normal, and the binormal, for every
  // normal record that a corner names.
  void ComputeTangentSpace();

  std::string filename;
  int num_materials;
  Ms3dMaterial* materials;
  int num_meshes;
  Ms3dMesh* meshes;
  int* material_indices;  // per mesh; negative: no material
};

// --- The reading's conversions, for the tests and the benchmark --------------

// How the lines of a model file are converted. Load uses the reader's own
// scanners over the file read in blocks; the C library's formatted scanner
// with the format's patterns, over the file read line by line, defines what
// they give and stays as the tests' reference.
enum class Ms3dScanner { OWN, PATTERNS };

// What Load does before the tangent builder: false only when the file cannot
// be opened.
bool ReadMs3dModel(Ms3dModel& model, const char* path, Ms3dScanner eScanner);

// The kinds of line the reading converts, with the fields that each fills in
// order: MESHES, MATERIALS and COUNT ints[0]; MESH_HEADER text, ints[0]
// (flags), ints[1] (material index); VERTEX ints[0] (flags), floats[0..4]
// (x, y, z, u, v as in the file), ints[1] (bone); NORMAL floats[0..2];
// TRIANGLE ints[0..7]; COLOUR floats[0..3]; SCALAR floats[0]; QUOTED text.
enum class Ms3dLine { MESHES, MATERIALS, MESH_HEADER, COUNT, VERTEX, NORMAL, TRIANGLE, COLOUR, SCALAR, QUOTED };

struct Ms3dLineFields {
  int ints[8];
  float floats[6];
  char text[32];
};

// Converts one line as the reading converts a line of that kind. szLine is a
// line as the C library's fgets reads it into 256 characters: a newline, if
// any, only as its last character. Returns the number of conversions (EOF
// when the line ends before the first); the fields converted are stored, the
// others keep their values.
int ScanMs3dLine(Ms3dLine eKind, const char* szLine, Ms3dScanner eScanner, Ms3dLineFields* pFields);
