// The MilkShape 3D ASCII reader, the tangent-space builder and the model
// renderer.
#include "ms3d_ascii.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "shadermanager.h"
#include "sylvar_main.h"
#include "texobjects.h"
#include "vecmath.h"

namespace {

// Lines of the file that each record takes at the least: a count that needs
// more lines than the file has bytes left cannot be right.
const int MESH_LINES = 4;  // header, vertex count, normal count, triangle count
const int MATERIAL_LINES = 9;

long BytesLeft(FILE* fp) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return LONG_MAX;
  const long nPos = std::ftell(fp);
  if (nPos < 0) return LONG_MAX;
  return (long)st.st_size - nPos;
}

// A count read from the file: not negative, and not more records than the
// rest of the file can hold.
bool CountFits(int nCount, int nLinesPerRecord, FILE* fp) {
  return nCount >= 0 && (long long)nCount * nLinesPerRecord <= (long long)BytesLeft(fp);
}

// Reads a count line ("%d") for records of nLinesPerRecord lines each.
bool ReadCount(FILE* fp, int nLinesPerRecord, int* pCount) {
  char szLine[256];
  int nCount;
  if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
  if (std::sscanf(szLine, "%d", &nCount) != 1) return false;
  if (!CountFits(nCount, nLinesPerRecord, fp)) return false;
  *pCount = nCount;
  return true;
}

// The quoted text at the start of szLine, read as "\"%[^\"]\"" reads it: the
// line begins with a quote, and the text, everything up to the next quote or
// the end of the line, has at least one character. Of a longer text only the
// first nSize - 1 characters are kept. Returns the number of conversions, 1
// or 0 (szOut is then untouched). *ppRest, when asked for, points past the
// closing quote, or is null when the line has none.
int ReadQuoted(const char* szLine, char* szOut, size_t nSize, const char** ppRest) {
  if (szLine[0] != '"') return 0;
  const char* szText = szLine + 1;
  const char* szEnd = std::strchr(szText, '"');
  const size_t nLength = szEnd != nullptr ? (size_t)(szEnd - szText) : std::strlen(szText);
  if (nLength == 0) return 0;
  const size_t nKeep = std::min(nLength, nSize - 1);
  std::memcpy(szOut, szText, nKeep);
  szOut[nKeep] = '\0';
  if (ppRest != nullptr) *ppRest = szEnd != nullptr ? szEnd + 1 : nullptr;
  return 1;
}

// The mesh header "\"%[^\"]\" %d %d": name, flags and material index.
int ReadMeshHeader(const char* szLine, char* szName, size_t nSize, int* pFlags, int* pIndex) {
  const char* szRest = nullptr;
  int nConverted = ReadQuoted(szLine, szName, nSize, &szRest);
  if (nConverted == 1 && szRest != nullptr) {
    const int n = std::sscanf(szRest, " %d %d", pFlags, pIndex);
    if (n > 0) nConverted += n;
  }
  return nConverted;
}

bool CornersValid(const Ms3dTriangle& t, int nVertices, int nNormals) {
  for (int k = 0; k < 3; ++k) {
    if (t.v[k] < 0 || t.v[k] >= nVertices) return false;
    if (t.n[k] < 0 || t.n[k] >= nNormals) return false;
  }
  return true;
}

void EmptyMesh(Ms3dMesh& mesh) {
  delete[] mesh.vertices;
  delete[] mesh.triangles;
  delete[] mesh.normals;
  mesh.vertices = nullptr;
  mesh.triangles = nullptr;
  mesh.normals = nullptr;
  mesh.num_vertices = mesh.num_triangles = mesh.num_normals = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ms3dMesh
// ---------------------------------------------------------------------------
Ms3dMesh::Ms3dMesh()
    : num_vertices(0),
      vertices(nullptr),
      num_triangles(0),
      triangles(nullptr),
      num_normals(0),
      normals(nullptr),
      display_list(0) {}

Ms3dMesh::~Ms3dMesh() {
  if (vertices != nullptr) delete[] vertices;
  if (triangles != nullptr) delete[] triangles;
  if (normals != nullptr) delete[] normals;
}

bool Ms3dMesh::Load(FILE* fp) {
  char szLine[256];
  int nCount;

  if (!ReadCount(fp, 1, &nCount)) return false;
  delete[] vertices;
  num_vertices = nCount;
  vertices = new Ms3dVertex[num_vertices]();
  for (int j = 0; j < num_vertices; ++j) {
    Ms3dVertex& p = vertices[j];
    int nFlags, nBone;
    if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
    if (std::sscanf(szLine, "%d %f %f %f %f %f %d", &nFlags, &p.x, &p.y, &p.z, &p.u, &p.v, &nBone) != 7) return false;
    p.v = 1.0f - p.v;
  }

  if (!ReadCount(fp, 1, &nCount)) return false;
  delete[] normals;
  num_normals = nCount;
  normals = new Ms3dNormal[num_normals]();
  for (int j = 0; j < num_normals; ++j) {
    float* n = normals[j].normal;
    if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
    if (std::sscanf(szLine, "%f %f %f", &n[0], &n[1], &n[2]) != 3) return false;
  }

  if (!ReadCount(fp, 1, &nCount)) return false;
  delete[] triangles;
  num_triangles = nCount;
  triangles = new Ms3dTriangle[num_triangles]();
  for (int j = 0; j < nCount; ++j) {
    Ms3dTriangle& t = triangles[j];
    int nFlags, nGroup;
    // Only the triangles read in full and with all their corners inside the
    // mesh are kept.
    if (std::fgets(szLine, sizeof szLine, fp) == nullptr ||
        std::sscanf(szLine, "%d %d %d %d %d %d %d %d", &nFlags, &t.v[0], &t.v[1], &t.v[2], &t.n[0], &t.n[1], &t.n[2],
                    &nGroup) != 8 ||
        !CornersValid(t, num_vertices, num_normals)) {
      num_triangles = j;
      return false;
    }
  }
  return true;
}

bool Ms3dMesh::SaveText(const char* path) {
  FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) return false;
  std::fprintf(fp, "%d\n", num_vertices);
  for (int j = 0; j < num_vertices; ++j) {
    const Ms3dVertex& p = vertices[j];
    std::fprintf(fp, "%f %f %f %f %f\n", p.x, p.y, p.z, p.u, p.v);
  }
  std::fprintf(fp, "%d\n", num_triangles);
  for (int j = 0; j < num_triangles; ++j) {
    const Ms3dTriangle& t = triangles[j];
    std::fprintf(fp, "%d %d %d\n", t.v[0], t.v[1], t.v[2]);
  }
  std::fclose(fp);
  return true;
}

bool Ms3dMesh::LoadText(const char* path) {
  FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return false;
  delete[] vertices;
  delete[] triangles;
  vertices = nullptr;
  triangles = nullptr;
  num_vertices = num_triangles = 0;

  int nCount;
  if (std::fscanf(fp, "%d\n", &nCount) == 1 && CountFits(nCount, 1, fp)) {
    num_vertices = nCount;
    vertices = new Ms3dVertex[num_vertices]();
    for (int j = 0; j < num_vertices; ++j) {
      Ms3dVertex& p = vertices[j];
      std::fscanf(fp, "%f %f %f %f %f\n", &p.x, &p.y, &p.z, &p.u, &p.v);
    }
    if (std::fscanf(fp, "%d\n", &nCount) == 1 && CountFits(nCount, 1, fp)) {
      num_triangles = nCount;
      triangles = new Ms3dTriangle[num_triangles]();
      for (int j = 0; j < nCount; ++j) {
        int* v = triangles[j].v;
        if (std::fscanf(fp, "%d %d %d\n", &v[0], &v[1], &v[2]) != 3 || v[0] < 0 || v[0] >= num_vertices || v[1] < 0 ||
            v[1] >= num_vertices || v[2] < 0 || v[2] >= num_vertices) {
          num_triangles = j;
          break;
        }
      }
    }
  }
  std::fclose(fp);
  return true;
}

void Ms3dMesh::DrawImmediate() {
  glBegin(GL_TRIANGLES);
  for (int j = 0; j < num_triangles; ++j) {
    const Ms3dTriangle& t = triangles[j];
    for (int k = 0; k < 3; ++k) {
      // A mesh read from the compact form has no normal records.
      if (t.n[k] >= 0 && t.n[k] < num_normals) glNormal3fv(normals[t.n[k]].normal);
      const Ms3dVertex& p = vertices[t.v[k]];
      glTexCoord2f(p.u, p.v);
      glVertex3f(p.x, p.y, p.z);
    }
  }
  glEnd();
}

// ---------------------------------------------------------------------------
// Ms3dMaterial
// ---------------------------------------------------------------------------
Ms3dMaterial::Ms3dMaterial()
    : model(nullptr),
      vertex_shader(nullptr),
      fragment_shader(nullptr),
      texture(0),
      target(GL_TEXTURE_2D),
      name(),
      ambient{0.2f, 0.2f, 0.2f, 1.0f},
      diffuse{0.8f, 0.8f, 0.8f, 1.0f},
      specular{0.0f, 0.0f, 0.0f, 1.0f},
      emissive{0.0f, 0.0f, 0.0f, 1.0f},
      shininess(0.0f),
      transparency(1.0f),
      color_map(),
      alpha_map() {}

Ms3dMaterial::~Ms3dMaterial() {}

bool Ms3dMaterial::Load(FILE* fp) {
  char szLine[256];

  if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
  if (ReadQuoted(szLine, name, sizeof name, nullptr) != 1) return false;

  float* colours[4] = {ambient, diffuse, specular, emissive};
  for (float* c : colours) {
    if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
    if (std::sscanf(szLine, "%f %f %f %f", &c[0], &c[1], &c[2], &c[3]) != 4) return false;
  }

  if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
  if (std::sscanf(szLine, "%f", &shininess) != 1) return false;
  if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
  if (std::sscanf(szLine, "%f", &transparency) != 1) return false;

  // The two map lines: "" leaves the name empty.
  color_map[0] = '\0';
  if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
  ReadQuoted(szLine, color_map, sizeof color_map, nullptr);
  alpha_map[0] = '\0';
  if (std::fgets(szLine, sizeof szLine, fp) == nullptr) return false;
  ReadQuoted(szLine, alpha_map, sizeof alpha_map, nullptr);

  LoadTexture();
  return true;
}

void Ms3dMaterial::LoadTexture() {
  if (color_map[0] == '\0') {
    texture = 0;
    return;
  }
  // The model file's drive (a letter with its colon) and folder, up to and
  // including the last slash or backslash.
  const std::string file = model != nullptr ? model->filename : std::string();
  std::string drive, path;
  size_t nFolder = 0;
  if (file.size() >= 2 && std::isalpha((unsigned char)file[0]) && file[1] == ':') {
    drive = file.substr(0, 2);
    nFolder = 2;
  }
  const size_t nSlash = file.find_last_of("/\\");
  if (nSlash != std::string::npos && nSlash >= nFolder) path = file.substr(nFolder, nSlash + 1 - nFolder);

  const std::string tp = drive + path + color_map;
  LoadTextureFile(&texture, tp);
  target = GL_TEXTURE_2D;
}

void Ms3dMaterial::Activate() {
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);

  if (texture != 0) {
    glBindTexture(target, texture);
    glEnable(target);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  if (pShaderMng == nullptr || (vertex_shader == nullptr && fragment_shader == nullptr)) return;
  pShaderMng->EnableProfiles();
  if (vertex_shader != nullptr) {
    vertex_shader->SetParameters();
    vertex_shader->Bind();
  }
  if (fragment_shader != nullptr) {
    fragment_shader->SetParameters();
    fragment_shader->Bind();
  }
}

void Ms3dMaterial::Deactivate() {
  if (texture != 0) glDisable(target);
  if (pShaderMng != nullptr && (vertex_shader != nullptr || fragment_shader != nullptr)) pShaderMng->DisableProfiles();
}

// ---------------------------------------------------------------------------
// Ms3dModel
// ---------------------------------------------------------------------------
Ms3dModel::Ms3dModel()
    : num_materials(0), materials(nullptr), num_meshes(0), meshes(nullptr), material_indices(nullptr) {}

Ms3dModel::~Ms3dModel() {
  if (meshes != nullptr) {
    delete[] meshes;
    meshes = nullptr;
  }
  if (materials != nullptr) {
    delete[] materials;
    materials = nullptr;
  }
  if (material_indices != nullptr) {
    delete[] material_indices;
    material_indices = nullptr;
  }
}

bool Ms3dModel::Load(const char* path) {
  bool bError = false;
  bool bMaterialsRead = false;
  FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return false;
  filename = path;

  char szLine[256];
  while (std::fgets(szLine, sizeof szLine, fp) != nullptr && !bError) {
    int nCount;
    if (szLine[0] == '/' && szLine[1] == '/') continue;

    if (std::sscanf(szLine, "Meshes: %d", &nCount) == 1) {
      if (!CountFits(nCount, MESH_LINES, fp)) {
        bError = true;
        continue;
      }
      // A later meshes block takes the place of an earlier one.
      delete[] meshes;
      delete[] material_indices;
      num_meshes = nCount;
      meshes = new Ms3dMesh[num_meshes];
      material_indices = new int[num_meshes];
      std::fill(material_indices, material_indices + num_meshes, -1);
      for (int i = 0; i < num_meshes && !bError; ++i) {
        char szName[32];
        int nFlags, nIndex;
        if (std::fgets(szLine, sizeof szLine, fp) == nullptr ||
            ReadMeshHeader(szLine, szName, sizeof szName, &nFlags, &nIndex) != 3) {
          bError = true;
          break;
        }
        material_indices[i] = nIndex;
        if (!meshes[i].Load(fp)) bError = true;
      }
    } else if (std::sscanf(szLine, "Materials: %d", &nCount) == 1) {
      if (!CountFits(nCount, MATERIAL_LINES, fp)) {
        bError = true;
        continue;
      }
      delete[] materials;
      bMaterialsRead = true;
      num_materials = nCount;
      materials = new Ms3dMaterial[num_materials];
      for (int i = 0; i < num_materials && !bError; ++i) {
        materials[i].model = this;
        if (!materials[i].Load(fp)) bError = true;
      }
    }
  }
  std::fclose(fp);

  // The materials block may follow the meshes, so the material indices are
  // checked once the file is read. Where the file has its materials, a mesh
  // that names one it does not have ends the meshes there, as if the reading
  // had stopped at that mesh's header line. Where the reading never came to
  // the materials, the meshes read keep their records and draw without one.
  for (int i = 0; i < num_meshes; ++i) {
    if (material_indices[i] < num_materials) continue;
    if (!bMaterialsRead) {
      material_indices[i] = -1;
      continue;
    }
    for (int j = i; j < num_meshes; ++j) {
      EmptyMesh(meshes[j]);
      material_indices[j] = -1;
    }
    break;
  }

  ComputeTangentSpace();
  return true;
}

void Ms3dModel::LoadTextures() {
  for (int i = 0; i < num_materials; ++i) materials[i].LoadTexture();
}

void Ms3dModel::Draw(bool bUseMaterials) {
  if (bUseMaterials) glDisable(GL_COLOR_MATERIAL);

  for (int i = 0; i < num_meshes; ++i) {
    const int m = material_indices[i];
    if (m < 0)
      glDisable(GL_TEXTURE_2D);
    else if (bUseMaterials)
      materials[m].Activate();

    Ms3dMesh& mesh = meshes[i];
    if (mesh.display_list == 0) {
      // Without the multitexture entry point the tangents cannot be sent.
      const bool bTangents = glMultiTexCoord3fARB != nullptr;
      mesh.display_list = glGenLists(1);
      glNewList(mesh.display_list, GL_COMPILE);
      glBegin(GL_TRIANGLES);
      for (int j = 0; j < mesh.num_triangles; ++j) {
        const Ms3dTriangle& t = mesh.triangles[j];
        for (int k = 0; k < 3; ++k) {
          const Ms3dNormal& r = mesh.normals[t.n[k]];
          const Ms3dVertex& p = mesh.vertices[t.v[k]];
          glNormal3f(r.normal[0], r.normal[1], r.normal[2]);
          glTexCoord2f(p.u, p.v);
          if (bTangents) glMultiTexCoord3fARB(GL_TEXTURE4_ARB, r.tangent[0], r.tangent[1], r.tangent[2]);
          glVertex3f(p.x, p.y, p.z);
        }
      }
      glEnd();
      glEndList();
    }
    glCallList(mesh.display_list);

    if (m >= 0 && bUseMaterials) materials[m].Deactivate();
  }
}

// ---------------------------------------------------------------------------
// Tangent space
// ---------------------------------------------------------------------------
void Ms3dModel::ComputeTangentSpace() {
  // Pass 1: clear the tangent of every record that a corner names.
  for (int i = 0; i < num_meshes; ++i) {
    Ms3dMesh& mesh = meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        float* tangent = mesh.normals[mesh.triangles[j].n[k]].tangent;
        tangent[0] = tangent[1] = tangent[2] = 0.0f;
      }
  }

  // Pass 2: every corner adds the unit face tangent of its triangle, built
  // from the edges from corner 0 weighted by their differences in u.
  for (int i = 0; i < num_meshes; ++i) {
    Ms3dMesh& mesh = meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j) {
      const Ms3dTriangle& t = mesh.triangles[j];
      const Ms3dVertex* vec[3] = {&mesh.vertices[t.v[0]], &mesh.vertices[t.v[1]], &mesh.vertices[t.v[2]]};
      const Vec3 v0(vec[0]->x, vec[0]->y, vec[0]->z);
      const Vec3 dv1 = Vec3(vec[1]->x, vec[1]->y, vec[1]->z) - v0;
      const Vec3 dv2 = Vec3(vec[2]->x, vec[2]->y, vec[2]->z) - v0;
      const float dtu1 = vec[1]->u - vec[0]->u;
      const float dtu2 = vec[2]->u - vec[0]->u;
      Vec3 tv = dv1 * dtu1 + dv2 * dtu2;
      tv.Normalize();
      for (int k = 0; k < 3; ++k) {
        float* tangent = mesh.normals[t.n[k]].tangent;
        tangent[0] += tv.x;
        tangent[1] += tv.y;
        tangent[2] += tv.z;
      }
    }
  }

  // Pass 3: per corner, one Gram-Schmidt step against the record's normal,
  // and the binormal as normal x tangent.
  for (int i = 0; i < num_meshes; ++i) {
    Ms3dMesh& mesh = meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        Ms3dNormal& r = mesh.normals[mesh.triangles[j].n[k]];
        const Vec3 vn(r.normal[0], r.normal[1], r.normal[2]);
        Vec3 tv(r.tangent[0], r.tangent[1], r.tangent[2]);
        tv.Normalize();
        const float d = Dot(tv, vn);
        Vec3 tvc = tv - vn * d;
        tvc.Normalize();
        const Vec3 bv = Cross(vn, tvc);
        r.tangent[0] = tvc.x;
        r.tangent[1] = tvc.y;
        r.tangent[2] = tvc.z;
        r.binormal[0] = bv.x;
        r.binormal[1] = bv.y;
        r.binormal[2] = bv.z;
      }
  }
}
