/*
 * Turns the scene's components into the flat RenderFrame that a backend draws. collectScene copies
 * the chosen camera's matrices, then walks the active roots depth first, appending mesh and
 * particle draws and taking its light settings from the first enabled light it meets. Cameras join
 * and leave the world's camera list as they are enabled and disabled, and Camera::main picks from
 * that list. ParticleEffect simulates in onUpdate with its own random stream, and collect only
 * reads the result, so building a frame never advances an effect.
 */
#include "platform/render.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.hpp"
#include "platform/world.hpp"

namespace fb {

namespace {

float aspectOf(Vec2 screen) { return screen.y > 0 ? screen.x / screen.y : 1.0f; }

// Alpha is left alone, so a light's intensity changes brightness and not opacity.
Color operator*(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint64_t hashName(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  // The bytes are read as unsigned, since a negative char would sign-extend and flip the high bits
  // of the hash.
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  return h;
}

/// A unit vector within `halfAngleDegrees` of `axis`, uniform over the cone's cap.
Vec3 directionInCone(Vec3 axis, float halfAngleDegrees, float u1, float u2) {
  float cosMax = std::cos(glm::radians(glm::clamp(halfAngleDegrees, 0.0f, 180.0f)));
  // Uniform in the cosine means uniform in area on a sphere. A half-angle of 60 degrees gives
  // cosMax 0.5, so u1 = 0.5 yields 0.75, about 41 degrees off the axis, and u1 = 0 yields the axis
  // itself.
  float cosTheta = 1 - u1 * (1 - cosMax);
  float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  float phi = 2 * glm::pi<float>() * u2;
  // The helper must not be parallel to the axis, or the cross product is zero and cannot be
  // normalized; an axis close to X therefore uses Z.
  Vec3 helper = std::abs(axis.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
  Vec3 side = glm::normalize(glm::cross(axis, helper));
  Vec3 other = glm::cross(axis, side);
  return axis * cosTheta + (side * std::cos(phi) + other * std::sin(phi)) * sinTheta;
}

}  // namespace

// --- Camera -----------------------------------------------------------------------------------

void Camera::describe(TypeBuilder<Camera>& t) {
  t.FB_FIELD(fieldOfView);
  t.FB_FIELD(nearClip);
  t.FB_FIELD(farClip);
  t.FB_FIELD(depth);
  t.FB_FIELD(backgroundColor);
}

void Camera::onEnable() { engine().world().cameras().emplace_back(this); }

void Camera::onDisable() {
  // Also drops references whose camera no longer exists.
  std::erase_if(engine().world().cameras(), [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

Camera* Camera::main(const World& world) {
  Camera* best = nullptr;
  for (auto& ref : world.cameras()) {
    Camera* camera = ref.get();
    if (!camera || !camera->isActiveAndEnabled()) continue;
    if (camera->gameObject().compareTag("MainCamera")) return camera;
    // The strict comparison lets the camera that comes first in the list win a tie in depth.
    if (!best || camera->depth > best->depth) best = camera;
  }
  return best;
}

// The world is left-handed (+Z forward, +Y up, +X right); the view flips Z so that it feeds a
// right-handed GL projection. The flip mirrors, so triangle winding reverses in view space.
Mat4 Camera::view() const {
  Mat4 cameraToWorld = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  // A point 5 units ahead has z = +5 in camera space and -5 after the flip, which is the side a GL
  // projection looks at.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projection(Vec2 screen) const {
  return glm::perspective(glm::radians(fieldOfView), aspectOf(screen), nearClip, farClip);
}

// Screen mapping in camera space: at depth d along forward, the view spans
// ±d·tan(fov/2)·aspect across and ±d·tan(fov/2) up and down.
Vec3 Camera::screenToWorldPoint(Vec3 screenPoint) const {
  Vec2 screen = engine().screenSize();
  float tanHalf = std::tan(glm::radians(fieldOfView) / 2);
  // Maps pixels to -1..1: on a screen 800 wide, x = 600 gives 0.5. The lower bound of one pixel
  // avoids dividing by a zero-sized screen.
  Vec2 ndc = Vec2(screenPoint) / glm::max(screen, Vec2(1)) * 2.0f - 1.0f;
  float depthAlong = screenPoint.z;
  Vec3 local(ndc.x * tanHalf * aspectOf(screen) * depthAlong, ndc.y * tanHalf * depthAlong, depthAlong);
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec2 screen = engine().screenSize();
  float tanHalf = std::tan(glm::radians(fieldOfView) / 2);
  Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  float depthAlong = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;  // the camera's own plane maps far out
  Vec2 ndc(local.x / (depthAlong * tanHalf * aspectOf(screen)), local.y / (depthAlong * tanHalf));
  Vec2 pixels = (ndc + 1.0f) * 0.5f * screen;
  // The depth returned is the unadjusted one, so a negative z tells the caller that the point lies
  // behind the camera.
  return {pixels.x, pixels.y, local.z};
}

void Camera::screenPointToRay(Vec2 screenPoint, Vec3& origin, Vec3& direction) const {
  // The ray starts on the near plane, so nearClip must be above zero: at zero the origin is the
  // camera position and the direction has no length.
  origin = screenToWorldPoint(Vec3(screenPoint, nearClip));
  direction = glm::normalize(origin - transform().position());
}

// --- Materials, renderers, lights -------------------------------------------------------------

void Material::describe(RecordBuilder<Material>& t) {
  t.FB_FIELD(color);
  t.FB_FIELD(texture);
  t.FB_FIELD(textureOffset);
  t.FB_FIELD(transparent);
  t.FB_FIELD(emissive);
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.FB_FIELD(mesh);
  t.FB_FIELD(materials);
}

void Light::describe(TypeBuilder<Light>& t) {
  t.FB_FIELD(color);
  t.FB_FIELD(intensity);
  t.FB_FIELD(ambient);
}

// --- ParticleEffect ---------------------------------------------------------------------------

void ParticleEffect::describe(TypeBuilder<ParticleEffect>& t) {
  t.FB_FIELD(color);
  t.FB_FIELD(colorEnd);
  t.FB_FIELD(rate);
  t.FB_FIELD(lifetime);
  t.FB_FIELD(speed);
  t.FB_FIELD(size);
  t.FB_FIELD(spread);
  t.FB_FIELD(gravity);
}

void ParticleEffect::onEnable() {
  particles_.clear();
  carry_ = 0;
  // Seeded from where the effect sits in the scene: the same scene plays the same particles.
  if (!seeded_) rng_ = hashName(gameObject().path());
  // Set once, so enabling the effect again continues its random stream instead of replaying it.
  seeded_ = true;
}

float ParticleEffect::nextUnit() {
  rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;  // 64-bit LCG
  // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1. The low bits
  // of such a generator repeat after short periods.
  return static_cast<float>(rng_ >> 40) / static_cast<float>(1u << 24);
}

ParticleEffect::Particle ParticleEffect::spawn() {
  Vec3 up = transform().rotation() * Vec3(0, 1, 0);
  // Drawn in separate declarators to fix their order; as call arguments they could be evaluated
  // either way round.
  float u1 = nextUnit(), u2 = nextUnit();
  return Particle{transform().position(), directionInCone(up, spread, u1, u2) * speed, 0};
}

void ParticleEffect::emit(float seconds) {
  // The fraction is carried between frames: a rate of 30 over 0.05 s owes 1.5, so one particle
  // spawns now and two in the next such frame.
  carry_ += std::max(rate, 0.0f) * seconds;
  float whole = std::floor(carry_);
  carry_ -= whole;
  // A long frame must not flood the effect: never more alive than the rate sustains.
  auto cap = static_cast<std::size_t>(std::clamp(std::ceil(rate * lifetime) + 1, 1.0f, 10000.0f));
  // Rate 30 with lifetime 1 caps the effect at 31. Particles over the cap are dropped rather than
  // owed, as carry_ has already given them up.
  for (float i = 0; i < whole && particles_.size() < cap; ++i) particles_.push_back(spawn());
}

void ParticleEffect::onUpdate() {
  float dt = engine().time().deltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before emit runs, which frees their room under the cap. New ones start at
  // age 0 and first move in the next update.
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
  emit(dt);
}

void ParticleEffect::collect(std::vector<ParticleDraw>& out) const {
  for (const Particle& p : particles_) {
    // A lifetime of zero or less shows the end colour instead of dividing by it.
    float t = lifetime > 0 ? glm::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
    out.push_back(ParticleDraw{p.position, mix(color, colorEnd, t), size});
  }
}

// --- Collecting a frame -----------------------------------------------------------------------

namespace {

void addMesh(const MeshRenderer& renderer, RenderFrame& frame) {
  static const Material plain;
  // Only the first material is drawn; an empty list falls back to the default one.
  const Material& m = renderer.materials.empty() ? plain : renderer.materials.front();
  frame.meshes.push_back(MeshDraw{renderer.mesh, renderer.transform().localToWorld(), m.color, m.texture,
                                  m.textureOffset, m.transparent, m.emissive});
}

void applyLight(const Light& light, RenderFrame& frame) {
  frame.lightDirection = glm::normalize(light.transform().forward());
  frame.lightColor = light.color * light.intensity;
  frame.ambient = light.ambient;
}

// lit is shared by the whole walk, across roots too, so later lights are ignored.
void collectObject(const GameObject& object, RenderFrame& frame, bool& lit) {
  for (auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (auto* renderer = dynamic_cast<const MeshRenderer*>(c.get())) addMesh(*renderer, frame);
    else if (auto* effect = dynamic_cast<const ParticleEffect*>(c.get())) effect->collect(frame.particles);
    else if (auto* light = dynamic_cast<const Light*>(c.get()); light && !lit) {
      applyLight(*light, frame);
      lit = true;
    }
  }
  for (std::size_t i = 0; i < object.childCount(); ++i)
    if (object.child(i)->activeSelf()) collectObject(*object.child(i), frame, lit);
}

}  // namespace

void collectScene(const World& world, Vec2 screen, RenderFrame& frame) {
  // Without a camera these fields keep what the frame held, and the draw lists are only appended
  // to, so the frame should arrive cleared.
  if (const Camera* camera = Camera::main(world)) {
    frame.hasCamera = true;
    frame.view = camera->view();
    frame.projection = camera->projection(screen);
    frame.cameraPosition = camera->transform().position();
    frame.clearColor = camera->backgroundColor;
  }
  bool lit = false;
  for (auto& root : world.roots())
    if (root && root->activeInHierarchy()) collectObject(*root, frame, lit);
}

FB_REGISTER_COMPONENT(Camera)
FB_REGISTER_COMPONENT(MeshRenderer)
FB_REGISTER_COMPONENT(Light)
FB_REGISTER_COMPONENT(ParticleEffect)
FB_REGISTER_COMPONENT(AudioListener)

}  // namespace fb
