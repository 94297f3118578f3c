#include "platform/gl/gl_scene_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "platform/gl/primitive_meshes.hpp"

namespace fb::gl {

namespace {

// Lambert lighting: colour = albedo × (ambient + light × diffuse). Only the diffuse factor varies
// across a triangle, so it is the one value interpolated; a software rasteriser pays for every
// interpolated component on every pixel.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormal;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iExtra;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
flat out vec4 vBase;  // albedo × ambient (the albedo itself when emissive), and alpha
flat out vec3 vLit;   // albedo × light colour (none when emissive)
out float vDiffuse;
out vec2 vUv;
void main() {
  gl_Position = uViewProjection * (iModel * vec4(aPosition, 1.0));
  bool emissive = iExtra.z > 0.5;
  vBase = vec4(iColor.rgb * (emissive ? vec3(1.0) : uAmbient), iColor.a);
  vLit = emissive ? vec3(0.0) : iColor.rgb * uLightColor;
  vDiffuse = max(dot(normalize(iNormal * aNormal), uToLight), 0.0);
  vUv = aUv + iExtra.xy;
}
)";

// Compiled twice: with TEXTURED for textured meshes, and without, so plain ones fetch no texels.
const char* kMeshFragment = R"(
flat in vec4 vBase;
flat in vec3 vLit;
in float vDiffuse;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vec4(vBase.rgb + vLit * vDiffuse, vBase.a);
#ifdef TEXTURED
  fragColor *= texture(uTexture, vUv);
#endif
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
flat out vec4 vColor;
void main() {
  vec3 world = iPositionSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPositionSize.w;
  gl_Position = uViewProjection * vec4(world, 1.0);
  vCorner = aCorner;
  vColor = iColor;
}
)";

// A soft round dot rather than a hard square.
const char* kParticleFragment = R"(
in vec2 vCorner;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
  float edge = 1.0 - smoothstep(0.35, 0.5, length(vCorner));
  fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

constexpr GLuint kInstanceLocation = 3;  // first of the eleven instance attribute slots (3..11)

std::size_t meshIndex(PrimitiveMesh mesh) { return static_cast<std::size_t>(mesh); }
std::size_t detailIndex(MeshDetail detail) { return static_cast<std::size_t>(detail); }

// Round meshes that cover few pixels use fewer triangles: a software renderer pays for each one,
// and a crowd of small ones would otherwise cost more than the pixels they fill. The sizes are
// those of the unit mesh on screen (a sphere's diameter); below each, the coarser outline stays
// within about half a pixel of the finer one.
constexpr float kMediumDetailBelowPixels = 52;
constexpr float kLowDetailBelowPixels = 32;

// Opaque meshes are drawn in this many slices of the scene, nearest first (see collectBatches).
constexpr std::size_t kDepthBands = 16;

float largestScale(const Mat4& model) {
  return std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

MeshDetail detailFor(const MeshDraw& draw, const Mat4& view, const Mat4& projection, float screenHeight) {
  if (draw.mesh == PrimitiveMesh::Cube || draw.mesh == PrimitiveMesh::Plane || draw.mesh == PrimitiveMesh::Quad)
    return MeshDetail::Full;
  float scale = largestScale(draw.model);
  float distance = -(view * draw.model[3]).z;
  if (!(distance > 1e-3f)) return MeshDetail::Full;
  float pixels = scale / distance * projection[1][1] * screenHeight * 0.5f;
  if (pixels < kLowDetailBelowPixels) return MeshDetail::Low;
  return pixels < kMediumDetailBelowPixels ? MeshDetail::Medium : MeshDetail::Full;
}

void copyColor(const Color& c, float* out) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

float viewDepth(const Mat4& view, Vec3 point) { return (view * Vec4(point, 1)).z; }

// Radius of the sphere around each unit primitive, centred on its origin.
float boundingRadius(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Cube: return 0.867f;
    case PrimitiveMesh::Sphere: return 0.5f;
    case PrimitiveMesh::Cylinder: case PrimitiveMesh::Capsule: return 1.119f;
    case PrimitiveMesh::Plane: return 7.072f;
    case PrimitiveMesh::Quad: return 0.708f;
  }
  return 8;
}

// The six planes of the view volume, from the rows of the clip transform, inside positive.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& viewProjection) {
    Mat4 rows = glm::transpose(viewProjection);
    for (int axis = 0; axis < 3; ++axis) {
      planes[axis * 2] = rows[3] + rows[axis];
      planes[axis * 2 + 1] = rows[3] - rows[axis];
    }
    for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  }
  bool mayShow(const MeshDraw& draw) const {
    Vec3 centre(draw.model[3]);
    float radius = boundingRadius(draw.mesh) * largestScale(draw.model);
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

}  // namespace

std::unique_ptr<ScenePass> ScenePass::create(std::string& error) {
  std::unique_ptr<ScenePass> pass(new ScenePass());
  const std::string plain = kMeshFragment;
  const std::string textured = std::string("#define TEXTURED\n") + kMeshFragment;
  pass->plainMeshProgram_ = Program(buildProgram("mesh", kMeshVertex, plain.c_str(), error));
  if (!pass->plainMeshProgram_.id()) return nullptr;
  pass->texturedMeshProgram_ = Program(buildProgram("textured mesh", kMeshVertex, textured.c_str(), error));
  if (!pass->texturedMeshProgram_.id()) return nullptr;
  pass->particleProgram_ = Program(buildProgram("particle", kParticleVertex, kParticleFragment, error));
  if (!pass->particleProgram_.id()) return nullptr;
  pass->buildMeshes();

  glGenVertexArrays(1, &pass->particleVao_);
  glBindVertexArray(pass->particleVao_);
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &pass->particleCorners_);
  glBindBuffer(GL_ARRAY_BUFFER, pass->particleCorners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, pass->particleBuffer_.id());
  for (GLuint slot : {1u, 2u}) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<const void*>(std::size_t(slot - 1) * 4 * sizeof(float)));
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);

  glGenSamplers(1, &pass->repeatSampler_);
  glSamplerParameteri(pass->repeatSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(pass->repeatSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(pass->repeatSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(pass->repeatSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return pass;
}

ScenePass::~ScenePass() {
  GLuint buffers[] = {meshVertices_, meshIndices_, particleCorners_};
  glDeleteBuffers(3, buffers);
  GLuint arrays[] = {meshVao_, particleVao_};
  glDeleteVertexArrays(2, arrays);
  glDeleteSamplers(1, &repeatSampler_);
}

// Every primitive goes into one vertex and one index buffer, drawn by range.
void ScenePass::buildMeshes() {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (PrimitiveMesh mesh : {PrimitiveMesh::Cube, PrimitiveMesh::Cylinder, PrimitiveMesh::Sphere,
                             PrimitiveMesh::Capsule, PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
    for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Medium, MeshDetail::Low}) {
      MeshGeometry g = buildPrimitive(mesh, detail);
      ranges_[meshIndex(mesh)][detailIndex(detail)] = {GLsizei(indices.size()), GLsizei(g.indices.size())};
      // Indices point into the shared vertex buffer (ES 3.0 draws have no base vertex).
      const auto base = std::uint32_t(vertices.size());
      for (std::uint32_t index : g.indices) indices.push_back(base + index);
      vertices.insert(vertices.end(), g.vertices.begin(), g.vertices.end());
    }
  }
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glGenBuffers(1, &meshVertices_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVertices_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &meshIndices_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  for (GLuint slot = kInstanceLocation; slot < kInstanceLocation + 9; ++slot) {
    glEnableVertexAttribArray(slot);
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);
}

// Neither GL 3.3 nor ES 3.0 has a base instance, so each batch points the instance attributes at its own slice.
void ScenePass::pointInstanceAttributes(std::size_t firstInstance) {
  const std::size_t base = firstInstance * sizeof(Instance);
  auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  const GLsizei stride = sizeof(Instance);
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(kInstanceLocation + column, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, model) + column * 4 * sizeof(float)));
  for (GLuint column = 0; column < 3; ++column)
    glVertexAttribPointer(kInstanceLocation + 4 + column, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, normal) + column * 3 * sizeof(float)));
  glVertexAttribPointer(kInstanceLocation + 7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  glVertexAttribPointer(kInstanceLocation + 8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, extra)));
}

// Opaque draws are grouped by mesh, texture and winding; transparent ones keep their back-to-front
// order and only neighbours that match share a batch.
void ScenePass::collectBatches(const RenderFrame& frame, float screenHeight, SpriteTextures& textures) {
  const auto& meshes = frame.meshes;
  const bool viewMirrors = glm::determinant(glm::mat3(frame.view)) < 0;
  // Meshes wholly outside the view are left out: each vertex costs a software renderer even then.
  const Frustum frustum(frame.projection * frame.view);
  facts_.resize(meshes.size());
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    MeshFacts& f = facts_[i];
    f.texture = textures.get(meshes[i].texture);
    f.detail = detailFor(meshes[i], frame.view, frame.projection, screenHeight);
    f.counterClockwise = (glm::determinant(glm::mat3(meshes[i].model)) < 0) != viewMirrors;
    f.shown = frustum.mayShow(meshes[i]);
    const float d = -viewDepth(frame.view, Vec3(meshes[i].model[3]));
    f.distance = std::isnan(d) ? 0 : d;  // a broken matrix must not break the sort's ordering
  }
  order_.clear();
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (facts_[i].shown && !meshes[i].transparent) order_.push_back(i);
  // Nearest first across the whole scene, cut into a few depth bands that are batched within:
  // near meshes then hide most of what lies behind them (hidden fragments cost a software
  // renderer nearly as much as shown ones), while a band still draws each mesh in one call.
  // Within a batch, nearest first too: hidden fragments then fail the depth test before shading.
  // Ties fall to the index, so plain sorts give the order a stable sort would without its buffer.
  std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return std::tuple(facts_[a].distance, a) < std::tuple(facts_[b].distance, b);
  });
  for (std::size_t k = 0; k < order_.size(); ++k) facts_[order_[k]].band = k * kDepthBands / order_.size();
  auto batchKey = [&](std::size_t i) {
    const MeshFacts& f = facts_[i];
    return std::tuple(f.band, meshes[i].mesh, f.detail, f.texture, f.counterClockwise, f.distance, i);
  };
  std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return batchKey(a) < batchKey(b); });
  std::size_t opaqueCount = order_.size();
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (facts_[i].shown && meshes[i].transparent) order_.push_back(i);
  std::sort(order_.begin() + std::ptrdiff_t(opaqueCount), order_.end(), [&](std::size_t a, std::size_t b) {
    return std::tuple(viewDepth(frame.view, Vec3(meshes[a].model[3])), a) <
           std::tuple(viewDepth(frame.view, Vec3(meshes[b].model[3])), b);
  });

  instances_.resize(order_.size());
  batches_.clear();
  firstTransparentBatch_ = 0;
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const MeshDraw& draw = meshes[order_[k]];
    Instance& instance = instances_[k];
    std::memcpy(instance.model, &draw.model[0][0], sizeof instance.model);
    glm::mat3 linear(draw.model);
    glm::mat3 normal = std::abs(glm::determinant(linear)) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
    std::memcpy(instance.normal, &normal[0][0], sizeof instance.normal);
    copyColor(draw.color, instance.color);
    instance.extra[0] = draw.textureOffset.x;
    instance.extra[1] = draw.textureOffset.y;
    instance.extra[2] = draw.emissive ? 1.0f : 0.0f;
    instance.extra[3] = 0;

    if (k == opaqueCount) firstTransparentBatch_ = batches_.size();
    const std::size_t i = order_[k];
    Batch* last = batches_.empty() ? nullptr : &batches_.back();
    const MeshFacts& f = facts_[i];
    bool joins = last && k != opaqueCount && last->mesh == draw.mesh && last->detail == f.detail &&
                 last->texture == f.texture && last->counterClockwise == f.counterClockwise;
    if (joins) ++last->count;
    else batches_.push_back({draw.mesh, f.detail, f.texture, f.counterClockwise, k, 1});
  }
  if (opaqueCount == order_.size()) firstTransparentBatch_ = batches_.size();

  instanceBuffer_.upload(instances_.data(), instances_.size() * sizeof(Instance));
}

void ScenePass::drawMeshes(const RenderFrame& frame, bool transparent, GLuint untextured) {
  std::size_t begin = transparent ? firstTransparentBatch_ : 0;
  std::size_t end = transparent ? batches_.size() : firstTransparentBatch_;
  if (begin == end) return;
  Mat4 viewProjection = frame.projection * frame.view;
  Vec3 toLight = glm::length(frame.lightDirection) > 1e-6f ? -glm::normalize(frame.lightDirection) : Vec3(0, 1, 0);
  for (const Program* program : {&plainMeshProgram_, &texturedMeshProgram_}) {
    glUseProgram(program->id());
    glUniformMatrix4fv(program->uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3f(program->uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(program->uniform("uLightColor"), frame.lightColor.r, frame.lightColor.g, frame.lightColor.b);
    glUniform3f(program->uniform("uAmbient"), frame.ambient.r, frame.ambient.g, frame.ambient.b);
  }
  glUniform1i(texturedMeshProgram_.uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, repeatSampler_);
  glBindVertexArray(meshVao_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  for (std::size_t b = begin; b < end; ++b) {
    const Batch& batch = batches_[b];
    const MeshRange& range = ranges_[meshIndex(batch.mesh)][detailIndex(batch.detail)];
    bool textured = batch.texture != untextured;
    glUseProgram(textured ? texturedMeshProgram_.id() : plainMeshProgram_.id());
    if (textured) glBindTexture(GL_TEXTURE_2D, batch.texture);
    glFrontFace(batch.counterClockwise ? GL_CCW : GL_CW);
    pointInstanceAttributes(batch.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(std::size_t(range.firstIndex) * 4), GLsizei(batch.count));
  }
  glFrontFace(GL_CCW);
  glBindSampler(0, 0);
}

void ScenePass::drawParticles(const RenderFrame& frame) {
  if (frame.particles.empty()) return;
  order_.resize(frame.particles.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return viewDepth(frame.view, frame.particles[a].position) < viewDepth(frame.view, frame.particles[b].position);
  });
  particleData_.resize(order_.size() * 8);
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const ParticleDraw& p = frame.particles[order_[k]];
    float* out = &particleData_[k * 8];
    out[0] = p.position.x;
    out[1] = p.position.y;
    out[2] = p.position.z;
    out[3] = p.size;
    copyColor(p.color, out + 4);
  }
  particleBuffer_.upload(particleData_.data(), particleData_.size() * sizeof(float));

  // The view's rows are the camera's axes in world space.
  Vec3 right = glm::normalize(Vec3(frame.view[0][0], frame.view[1][0], frame.view[2][0]));
  Vec3 up = glm::normalize(Vec3(frame.view[0][1], frame.view[1][1], frame.view[2][1]));
  Mat4 viewProjection = frame.projection * frame.view;
  glUseProgram(particleProgram_.id());
  glUniformMatrix4fv(particleProgram_.uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3f(particleProgram_.uniform("uRight"), right.x, right.y, right.z);
  glUniform3f(particleProgram_.uniform("uUp"), up.x, up.y, up.z);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(order_.size()));
  glEnable(GL_CULL_FACE);
}

void ScenePass::draw(const RenderFrame& frame, float screenHeight, SpriteTextures& textures) {
  if (!frame.hasCamera) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  collectBatches(frame, screenHeight, textures);
  drawMeshes(frame, false, textures.white());

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawMeshes(frame, true, textures.white());
  drawParticles(frame);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace fb::gl
