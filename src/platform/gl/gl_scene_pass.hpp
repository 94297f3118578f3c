#pragma once
// Draws a frame's meshes and particles: opaque meshes in depth bands, nearest first, batched
// within a band by mesh and texture and drawn instanced, then transparent meshes and particles
// back to front with blending.
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_common.hpp"
#include "platform/gl/primitive_meshes.hpp"
#include "platform/render_frame.hpp"

namespace fb::gl {

class ScenePass {
 public:
  /// Needs a current GL context; null with `error` when a shader fails to build.
  static std::unique_ptr<ScenePass> create(std::string& error);
  ~ScenePass();

  /// Draws into the bound framebuffer, `screenHeight` pixels tall, with a cleared depth buffer.
  void draw(const RenderFrame& frame, float screenHeight, SpriteTextures& textures);

 private:
  ScenePass() = default;
  struct Instance {
    float model[16];
    float normal[9];  // inverse transpose of the model's 3×3, so squashed meshes light correctly
    float color[4];
    float extra[4];   // texture offset u, v; 1 when emissive; unused
  };
  struct Batch {
    PrimitiveMesh mesh;
    MeshDetail detail;
    GLuint texture;
    bool counterClockwise;  // which winding faces the camera after the view and model transforms
    std::size_t firstInstance, count;
  };
  // What one frame's mesh needs for sorting and batching, kept between frames for its storage.
  struct MeshFacts {
    GLuint texture = 0;
    MeshDetail detail = MeshDetail::Full;
    bool counterClockwise = false;
    bool shown = false;
    float distance = 0;  // along the view axis
    std::size_t band = 0;
  };
  struct MeshRange {
    GLsizei firstIndex = 0, indexCount = 0;
  };

  void buildMeshes();
  void collectBatches(const RenderFrame& frame, float screenHeight, SpriteTextures& textures);
  void drawMeshes(const RenderFrame& frame, bool transparent, GLuint untextured);
  void drawParticles(const RenderFrame& frame);
  void pointInstanceAttributes(std::size_t firstInstance);

  Program plainMeshProgram_, texturedMeshProgram_, particleProgram_;
  GLuint meshVao_ = 0, meshVertices_ = 0, meshIndices_ = 0;
  GLuint particleVao_ = 0, particleCorners_ = 0;
  StreamBuffer instanceBuffer_, particleBuffer_;
  GLuint repeatSampler_ = 0;
  MeshRange ranges_[6][3];  // by mesh and detail
  std::vector<Instance> instances_;
  std::vector<Batch> batches_;
  std::size_t firstTransparentBatch_ = 0;
  std::vector<MeshFacts> facts_;
  std::vector<std::size_t> order_;
  std::vector<float> particleData_;
};

}  // namespace fb::gl
