#!/usr/bin/env python3
"""Writes the object templates of the powers (teleport ports, tornado, black hole) and of the
special items (electric orb, tesla coil, magic book, robot bomb, firework box, e-bomb), their
list previews, the lightning beam and their effects, into assets/templates/.

    tools/content/power_templates.py            (writes)
    tools/content/power_templates.py --check    (exit 1 when a committed file differs)
"""
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
TEMPLATES = HERE.parent.parent / "assets" / "templates"


def model(path, scale, name="Model", position=(0, 0, 0), rotation=None, layer="Item"):
    o = {"name": name, "position": list(position), "layer": layer,
         "components": [{"type": "VoxelObject", "path": f"models/{path}.vox", "objectScale": scale,
                         "pivotType": "Center", "createCollider": False, "useLayerParent": True,
                         "destructible": False, "material": "Voxel"}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def particles(name, colour, rate, speed, size, life, radius, gravity=0.0, position=(0, 0, 0), shape="Sphere",
              looping=True, burst=0, additive=True):
    ps = {"type": "ParticleSystem", "looping": looping, "playOnAwake": True, "simulationSpace": "World",
          "fadeOut": True, "material": {"shader": "ParticleAdditive" if additive else "Particle"},
          "duration": 1.0, "startLifetime": list(life), "startSpeed": list(speed), "startSize": list(size),
          "startColor": list(colour), "gravityModifier": gravity, "rateOverTime": rate, "shape": shape,
          "shapeRadius": radius, "endSizeScale": 0.3, "maxParticles": max(40, int(rate * life[1]) + burst + 10)}
    if burst:
        ps["bursts"] = [{"time": 0, "count": burst}]
    return {"name": name, "position": list(position), "components": [ps]}


def effect(name, colour, count, speed, size, life, gravity, lifetime=2.0):
    o = particles(name, colour, 0, speed, size, life, 0.1, gravity, looping=False, burst=count)
    o["components"].insert(0, {"type": "EffectID", "id": name})
    o["components"].insert(1, {"type": "DelayDestroy", "delay": lifetime})
    o["children"] = []
    return o


def preview(name, path, scale, offset=0.2, position=(0, 0, 0)):
    # List pictures are drawn the moment the template is built: the model is meshed at once.
    return {"name": name + "Preview", "layer": "Ignore_raycast",
            "components": [{"type": "ItemSlotDragDrop", "offsetY_drop": offset, "targetAlpha": 0.5,
                            "matTransparent": "VoxelPreview"}],
            "children": [{"name": "Model", "position": list(position),
                          "components": [{"type": "VoxelPreviewModel", "path": f"models/{path}.vox",
                                          "objectScale": scale, "material": "Voxel"}]}]}


def item(name, item_type, collider, mass, components, children):
    return {"name": name, "tag": "item", "layer": "Item",
            "components": [collider, {"type": "RigidBody", "mass": mass},
                           {"type": "DraggerItem", "itemType": item_type}] + components,
            "children": children}


def port(second):
    return {"name": "TeleportPort", "layer": "Ignore_raycast",
            "components": [
                {"type": "SphereCollider", "radius": 0.45, "isTrigger": True, "enabled": False},
                {"type": "PowerTeleport", "prefix": "teleport_", "colliderTrigger": {"ref": ""},
                 "assetTeleport": {"ref": "Visual"}, "other_port": second,
                 "teleportSpeedEntrance": 5, "teleportSpeedExit": 20, "time_destroy": 15,
                 "clipTeleport": "sounds/portal_whoosh"}],
            "children": [{"name": "Visual", "children": [
                model("power_portal", 0.03, layer="Ignore_raycast"),
                particles("Shimmer", (0.4, 0.9, 1.0, 1) if not second else (1.0, 0.6, 0.25, 1), 30, (0.1, 0.4),
                          (0.03, 0.06), (0.4, 0.8), 0.4)]}]}


def blast(offset_fire=True):
    calls = [{"call": "Effect", "effect": "Explosion_blast"},
             {"call": "Effect", "effect": "Explosion_smoke", "offset": [0, 0.3, 0]},
             {"call": "Effect", "effect": "Explosion_sparks"}]
    return calls


TEMPLATES_OUT = {
    "power_portal_1": port(False),
    "power_portal_2": port(True),
    "power_tornado": {
        "name": "Tornado", "layer": "Ignore_raycast",
        "components": [
            {"type": "BoxCollider", "size": [2.4, 3.2, 2.4], "center": [0, 1.6, 0], "isTrigger": True},
            {"type": "PowerTornado", "prefix": "tornado_", "upwardForce": 14, "forceApply": 6,
             "forceMode": "Acceleration"},
            {"type": "DelayDestroy", "delay": 10}],
        "children": [model("power_tornado", 0.04, position=(0, 0.96, 0), layer="Ignore_raycast"),
                     particles("Dust", (0.8, 0.8, 0.8, 0.6), 60, (0.5, 2.0), (0.06, 0.14), (0.6, 1.4), 0.8,
                               -0.3, position=(0, 0.3, 0), additive=False)]},
    "power_black_hole": {
        "name": "BlackHole", "layer": "Ignore_raycast",
        "components": [
            {"type": "SphereCollider", "radius": 2.6, "isTrigger": True},
            {"type": "RigidBody", "mass": 1, "isKinematic": True, "useGravity": False},
            {"type": "PowerBlackHole", "prefix": "blackhole_"},
            {"type": "BlackHole", "timeExplose": 6, "forceApply": 9, "forceMode": "Acceleration",
             "holdDamping": 2.5,
             "explosiveAction": {"ref": ""}},
            {"type": "ExplosiveAction",
             "damage": {"damageValue": 60, "damageType": "explosion", "activeRagdoll": True},
             "explosionForce": 25, "minExplosionRadius": 0.4, "maxExplosionRadius": 3.0, "upwardsModifier": 1,
             "forceMode": "Impulse", "method": "remote", "explosiveSpread": "none",
             "clipExplode": "sounds/explosion_big", "onExplode": blast() + [
                 {"call": "Effect", "effect": "Explosion_fire"}], "onExplodeOnAir": blast()}],
        "children": [model("power_black_hole", 0.03, layer="Ignore_raycast"),
                     particles("Swirl", (0.6, 0.3, 1.0, 1), 50, (-1.2, -0.6), (0.04, 0.08), (0.8, 1.2), 1.1)]},
    "fx_lightning_beam": {
        "name": "LightningBeam", "layer": "Ignore_raycast",
        "children": [
            {"name": "Start", "position": [0, 0, -0.5]},
            {"name": "End", "position": [0, 0, 0.5]},
        ] + [{"name": f"Bolt_{i}", "position": [dx, dy, z], "rotation": [0, 0, 0], "scale": [0.025, 0.025, 0.26],
              "components": [{"type": "MeshFilter", "primitive": "Cube"},
                             {"type": "MeshRenderer", "material": {"shader": "Voxel", "colors": {
                                 "_Color": [0.75, 0.95, 1.0, 1]}}}]}
             for i, (dx, dy, z) in enumerate([(0, 0, -0.375), (0.03, -0.02, -0.125), (-0.03, 0.02, 0.125),
                                              (0.01, 0, 0.375)])]},
    "electric_orb": item("ElectricOrb", "Machine", {"type": "SphereCollider", "radius": 0.16, "center": [0, 0.04, 0]},
                         3, [{"type": "ElectricOrb", "electric": "fx_lightning_beam", "thunder": {"ref": "Thunder"},
                              "damage_per_sec": 2},
                             {"type": "AudioSource", "clip": "sounds/electric_zap", "loop": True, "playOnAwake": True,
                              "volume": 0.3}],
                         [model("electric_orb", 0.025), {"name": "Thunder"},
                          {"name": "Reach", "layer": "Ignore_raycast",
                           "components": [{"type": "SphereCollider", "radius": 1.6, "isTrigger": True}]},
                          particles("Glow", (0.5, 0.9, 1.0, 1), 25, (0.2, 0.6), (0.02, 0.05), (0.2, 0.5), 0.15,
                                    position=(0, 0.04, 0))]),
    "tesla_coil": item("TeslaCoil", "Machine", {"type": "BoxCollider", "size": [0.3, 1.0, 0.3]}, 12,
                       [{"type": "TeslaCoil", "electric": "fx_lightning_beam", "thunder": {"ref": "Thunder"},
                         "head": {"ref": "Head"}, "damage_per_sec": 3, "max_effect": 8,
                         "clipExplode": "sounds/electric_zap"}],
                       [model("tesla_coil", 0.025), {"name": "Thunder"}, {"name": "Head", "position": [0, 0.42, 0]},
                        {"name": "Reach", "layer": "Ignore_raycast",
                         "components": [{"type": "SphereCollider", "radius": 2.2, "isTrigger": True}]}]),
    "magic_book": item("MagicBook", "Machine", {"type": "BoxCollider", "size": [0.35, 0.13, 0.45]}, 1.5,
                       [{"type": "MagicBook", "electric": "fx_lightning_beam", "thunder": {"ref": "Thunder"},
                         "circle": {"ref": "Circle"}, "height": [0, 1.6, 0], "damage_per_sec": 6,
                         "clipExplode": "sounds/thunder"}],
                       [model("magic_book", 0.025, rotation=(0, 0, 0)), {"name": "Thunder"},
                        {"name": "Circle", "children": [model("magic_circle", 0.05, layer="Ignore_raycast"),
                                                        particles("Runes", (0.7, 0.4, 1.0, 1), 20, (0.1, 0.3),
                                                                  (0.03, 0.06), (0.5, 1.0), 0.6)]},
                        {"name": "Reach", "layer": "Ignore_raycast",
                         "components": [{"type": "SphereCollider", "radius": 2.5, "isTrigger": True}]}]),
    "robot_bomb": item("RobotBomb", "Explosive", {"type": "SphereCollider", "radius": 0.15}, 2,
                       [{"type": "RobotBomb", "speed": 1.2},
                        {"type": "ExplosiveAction",
                         "damage": {"damageValue": 45, "damageType": "explosion", "activeRagdoll": True},
                         "explosionForce": 20, "minExplosionRadius": 0.2, "maxExplosionRadius": 2.0,
                         "upwardsModifier": 1, "forceMode": "Impulse", "method": "triggerEnter",
                         "explosiveSpread": "near", "clipExplode": "sounds/explosion",
                         "onExplode": blast(), "onExplodeOnAir": blast()}],
                       [model("robot_bomb", 0.025),
                        {"name": "Sensor", "layer": "Ignore_raycast",
                         "components": [{"type": "SphereCollider", "radius": 0.3, "isTrigger": True}]}]),
    "firework_box": item("FireworkBox", "Explosive", {"type": "BoxCollider", "size": [0.4, 0.25, 0.4]}, 3,
                         [{"type": "FireworkBox"}],
                         [model("firework_box", 0.025)] + [
                             {"name": f"Rocket_{i}", "position": [x, 0.3, z], "layer": "Item",
                              "components": [
                                  {"type": "CapsuleCollider", "radius": 0.04, "height": 0.35},
                                  {"type": "RigidBody", "mass": 0.2},
                                  {"type": "FireworkBloom", "time2Explose": 1.5 + 0.8 * i},
                                  {"type": "ExplosiveAction",
                                   "damage": {"damageValue": 8, "damageType": "explosion", "activeRagdoll": False},
                                   "explosionForce": 2, "minExplosionRadius": 0.2, "maxExplosionRadius": 1.0,
                                   "forceMode": "Impulse", "method": "timer", "timeToExplode": 2.6 + 0.8 * i,
                                   "explosiveSpread": "none", "clipExplode": "sounds/firework_burst",
                                   "onExplode": [{"call": "Effect", "effect": "Firework_bloom"}],
                                   "onExplodeOnAir": [{"call": "Effect", "effect": "Firework_bloom"}]}],
                              "children": [model("firework_rocket", 0.025)]}
                             for i, (x, z) in enumerate([(-0.1, -0.1), (0.1, -0.1), (-0.1, 0.1), (0.1, 0.1)])]),
    "ebomb": item("Ebomb", "Explosive", {"type": "BoxCollider", "size": [0.3, 0.45, 0.3]}, 4,
                  [{"type": "Ebomb", "delay": 2, "armed": {"ref": "Armed"}},
                   {"type": "ExplosiveAction",
                    "damage": {"damageValue": 50, "damageType": "explosion", "activeRagdoll": True},
                    "explosionForce": 22, "minExplosionRadius": 0.3, "maxExplosionRadius": 2.5, "upwardsModifier": 1,
                    "forceMode": "Impulse", "method": "timer", "timeToExplode": 5, "explosiveSpread": "near",
                    "clipExplode": "sounds/explosion_big", "clipCountTime": "sounds/bomb_beeps",
                    "onExplode": blast() + [{"call": "Effect", "effect": "Lightning_spark"}],
                    "onExplodeOnAir": blast()}],
                  [model("ebomb", 0.025),
                   {"name": "Armed", "active": False,
                    "children": [particles("Arcs", (0.5, 0.8, 1.0, 1), 40, (0.5, 1.5), (0.02, 0.04), (0.1, 0.3),
                                           0.2, position=(0, 0.1, 0))]}]),
    "fx_firework_bloom": effect("Firework_bloom", (1.0, 0.55, 0.9, 1), 90, (2.5, 4.5), (0.04, 0.08), (0.8, 1.4),
                                0.25),
    "fx_lightning_spark": effect("Lightning_spark", (0.6, 0.9, 1.0, 1), 50, (2.0, 5.0), (0.02, 0.05), (0.2, 0.5),
                                 0.5, 1.0),
}

PREVIEWS = {
    "power_portal_ui": preview("TeleportPort", "power_portal", 0.03),
    "power_tornado_ui": preview("Tornado", "power_tornado", 0.04),
    "power_black_hole_ui": preview("BlackHole", "power_black_hole", 0.03),
    "electric_orb_ui": preview("ElectricOrb", "electric_orb", 0.025),
    "tesla_coil_ui": preview("TeslaCoil", "tesla_coil", 0.025, 0.5),
    "magic_book_ui": preview("MagicBook", "magic_book", 0.025),
    "robot_bomb_ui": preview("RobotBomb", "robot_bomb", 0.025),
    "firework_box_ui": preview("FireworkBox", "firework_box", 0.025),
    "ebomb_ui": preview("Ebomb", "ebomb", 0.025, 0.25),
}


def main():
    check = "--check" in sys.argv[1:]
    stale = 0
    for name, data in {**TEMPLATES_OUT, **PREVIEWS}.items():
        text = json.dumps(data, indent=1) + "\n"
        path = TEMPLATES / f"{name}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                print(f"out of date: {path}")
                stale += 1
            continue
        path.write_text(text)
        print(f"wrote {path}")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
