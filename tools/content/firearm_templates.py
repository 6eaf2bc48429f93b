#!/usr/bin/env python3
"""Writes the firearms' object templates: each weapon, its list preview, what it fires and
the effects of shooting, into assets/templates/. The weapons' boxes are read from
FirearmModels.cpp, so a weapon's collider, muzzle and preview follow its model.

    tools/content/firearm_templates.py            (writes)
    tools/content/firearm_templates.py --check    (exit 1 when a committed file differs)
"""
import json
import math
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
ASSETS = HERE.parent.parent / "assets"
TEMPLATES = ASSETS / "templates"

VOXEL = 0.025  # metres per voxel of every weapon model

PALETTE = [None, (150, 154, 162), (70, 72, 80), (28, 28, 32), (140, 92, 52), (96, 60, 34), (214, 170, 70),
           (190, 40, 36), (236, 126, 30), (60, 150, 60), (176, 220, 60), (130, 70, 190), (240, 110, 170),
           (70, 220, 240), (96, 110, 62), (120, 120, 124), (235, 235, 230)]
SLOTS = ["kSteel", "kDarkSteel", "kBlack", "kWood", "kDarkWood", "kBrass", "kRed", "kOrange", "kGreen",
         "kYellowGreen", "kPurple", "kPink", "kCyan", "kOlive", "kGrey", "kWhite"]


def read_weapons():
    """The weapon table of FirearmModels.cpp: file -> (size, boxes)."""
    text = (HERE / "FirearmModels.cpp").read_text()
    weapons = {}
    for m in re.finditer(r'\{"(firearm_\w+\.vox)", \{(\d+), (\d+), (\d+)\},\s*\{(.*?)\}\},', text, re.S):
        size = tuple(int(v) for v in m.group(2, 3, 4))
        boxes = []
        for b in re.finditer(r"\{(-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (k\w+)\}", m.group(5)):
            v = [int(x) for x in b.groups()[:6]]
            boxes.append((v, SLOTS.index(b.group(7)) + 1))
        weapons[m.group(1)] = (size, boxes)
    return weapons


def colour(slot, alpha=1):
    r, g, b = PALETTE[slot]
    return [round(r / 255, 3), round(g / 255, 3), round(b / 255, 3), alpha]


def r3(v):
    return [round(x, 4) for x in v]


def cell_world(size, x, y, z):
    """Centre of a model cell in the weapon's frame: file x -> x, z -> up, low y -> +Z (front)."""
    w, l, h = size
    return r3([(x + 0.5 - w / 2) * VOXEL, (z + 0.5 - h / 2) * VOXEL, -(y + 0.5 - l / 2) * VOXEL])


def extent(size):
    w, l, h = size
    return r3([w * VOXEL, h * VOXEL, l * VOXEL])


def box_cube(size, box, slot, name):
    (x0, x1, y0, y1, z0, z1) = box
    a = cell_world(size, x0, y0, z0)
    b = cell_world(size, x1, y1, z1)
    centre = r3([(a[i] + b[i]) / 2 for i in range(3)])
    scale = r3([(x1 - x0 + 1) * VOXEL, (z1 - z0 + 1) * VOXEL, (y1 - y0 + 1) * VOXEL])
    return {"name": name, "position": centre, "scale": scale,
            "components": [{"type": "MeshFilter", "primitive": "Cube"},
                           {"type": "MeshRenderer", "material": {"shader": "Voxel", "colors": {"_Color": colour(slot)}}}]}


def cube(name, position, scale, rgba, shader="Voxel", rotation=None):
    o = {"name": name, "position": r3(position), "scale": r3(scale),
         "components": [{"type": "MeshFilter", "primitive": "Cube"},
                        {"type": "MeshRenderer", "material": {"shader": shader, "colors": {"_Color": rgba}}}]}
    if rotation:
        o["rotation"] = rotation
    return o


def sphere_visual(name, scale, rgba, shader="Voxel"):
    return {"name": name, "scale": r3(scale), "components": [
        {"type": "MeshFilter", "primitive": "Sphere"},
        {"type": "MeshRenderer", "material": {"shader": shader, "colors": {"_Color": rgba}}}]}


def particles(**kw):
    p = {"type": "ParticleSystem", "looping": False, "playOnAwake": True, "simulationSpace": "World",
         "material": {"shader": "ParticleAdditive"}, "fadeOut": True, "rateOverTime": 0}
    p.update(kw)
    return p


# ---------------------------------------------------------------- effects

# The engine's cone emitters spray along their object's +Y; the effects here spray along +Z (the
# muzzle's forward, or back out of what a shot hit), so their cones sit on a child turned to it.
FORWARD = [90, 0, 0]


def forward(name, *systems, children=None):
    o = {"name": name, "rotation": FORWARD, "components": list(systems)}
    if children:
        o["children"] = children
    return o


def effects():
    out = {}
    out["fx_muzzle_flash"] = {
        "name": "Muzzle_flash",
        "components": [
            {"type": "EffectID", "id": "Muzzle_flash"},
            {"type": "DelayDestroy", "delay": 1.5},
            particles(duration=0.05, startLifetime=[0.04, 0.07], startSpeed=[0, 0.4], startSize=[0.16, 0.24],
                      startColor=[1.0, 0.85, 0.45, 1], bursts=[{"time": 0, "count": 3}], shape="Point",
                      endSizeScale=0.4, maxParticles=4)],
        "children": [
            {"name": "Cone", "rotation": FORWARD, "components": [
                particles(duration=0.05, startLifetime=[0.03, 0.06], startSpeed=[3, 6], startSize=[0.05, 0.09],
                          startColor=[1.0, 0.7, 0.25, 1], bursts=[{"time": 0, "count": 10}], shape="Cone",
                          shapeAngle=12, shapeRadius=0.01, endSizeScale=0.3, maxParticles=12)]},
            {"name": "Smoke", "components": [
                particles(material="Particle", duration=0.1, startLifetime=[0.5, 0.9], startSpeed=[0.3, 0.8],
                          startSize=[0.06, 0.1], startColor=[0.55, 0.55, 0.55, 0.45], gravityModifier=-0.05,
                          bursts=[{"time": 0, "count": 5}], shape="Cone", shapeAngle=20, shapeRadius=0.01,
                          endSizeScale=3.0, maxParticles=6)]}]}
    out["fx_smoke"] = {
        "name": "Smoke",
        "components": [
            {"type": "EffectID", "id": "Smoke"},
            {"type": "DelayDestroy", "delay": 2.0},
            particles(material="Particle", duration=0.3, startLifetime=[0.8, 1.4], startSpeed=[0.2, 0.6],
                      startSize=[0.1, 0.18], startColor=[0.5, 0.5, 0.52, 0.5], gravityModifier=-0.06,
                      rateOverTime=20, bursts=[{"time": 0, "count": 6}], shape="Sphere", shapeRadius=0.05,
                      endSizeScale=2.5, maxParticles=24)]}
    out["fx_sparks"] = {
        "name": "Sparks",
        "components": [
            {"type": "EffectID", "id": "Sparks"},
            {"type": "DelayDestroy", "delay": 1.0},
            particles(duration=0.1, startLifetime=[0.15, 0.45], startSpeed=[2.5, 5.5], startSize=[0.02, 0.04],
                      startColor=[1.0, 0.75, 0.3, 1], gravityModifier=0.8, bursts=[{"time": 0, "count": 16}],
                      shape="Cone", shapeAngle=55, shapeRadius=0.01, endSizeScale=0.3, maxParticles=20)],
        "children": [
            {"name": "Dust", "components": [
                particles(material="Particle", duration=0.1, startLifetime=[0.4, 0.8], startSpeed=[0.3, 0.9],
                          startSize=[0.05, 0.1], startColor=[0.6, 0.58, 0.55, 0.5], gravityModifier=0.05,
                          bursts=[{"time": 0, "count": 6}], shape="Cone", shapeAngle=40, shapeRadius=0.02,
                          endSizeScale=2.0, maxParticles=8)]}]}
    # The lasting streams of the flame and acid weapons: children of the muzzle, switched on and
    # off with the trigger, so they loop.
    out["fx_flame_stream"] = {
        "name": "FlameStream",
        "components": [
            particles(looping=True, duration=1, startLifetime=[0.35, 0.55], startSpeed=[6, 8], startSize=[0.07, 0.14],
                      startColor=[1.0, 0.5, 0.12, 1], gravityModifier=-0.1, rateOverTime=150, shape="Cone",
                      shapeAngle=9, shapeRadius=0.02, endSizeScale=4.0, maxParticles=120)],
        "children": [
            {"name": "Core", "components": [
                particles(looping=True, duration=1, startLifetime=[0.1, 0.2], startSpeed=[5, 7], startSize=[0.05, 0.08],
                          startColor=[1.0, 0.9, 0.55, 1], rateOverTime=90, shape="Cone", shapeAngle=4,
                          shapeRadius=0.01, endSizeScale=2.0, maxParticles=40)]},
            {"name": "Smoke", "components": [
                particles(looping=True, material="Particle", duration=1, startLifetime=[0.6, 1.0], startSpeed=[4, 6],
                          startSize=[0.1, 0.16], startColor=[0.25, 0.22, 0.2, 0.35], gravityModifier=-0.15,
                          rateOverTime=25, shape="Cone", shapeAngle=14, shapeRadius=0.03, endSizeScale=4.0,
                          maxParticles=40)]}]}
    out["fx_acid_stream"] = {
        "name": "AcidStream",
        "components": [
            particles(looping=True, material="Particle", duration=1, startLifetime=[0.5, 0.8], startSpeed=[6, 7.5],
                      startSize=[0.05, 0.09], startColor=[0.55, 0.95, 0.2, 0.9], gravityModifier=1.0, rateOverTime=140,
                      shape="Cone", shapeAngle=5, shapeRadius=0.015, endSizeScale=1.6, maxParticles=120)],
        "children": [
            {"name": "Glow", "components": [
                particles(looping=True, duration=1, startLifetime=[0.3, 0.5], startSpeed=[6, 7], startSize=[0.04, 0.07],
                          startColor=[0.4, 1.0, 0.2, 0.8], gravityModifier=1.0, rateOverTime=60, shape="Cone",
                          shapeAngle=4, shapeRadius=0.01, endSizeScale=1.0, maxParticles=40)]}]}
    out["fx_acid_hit"] = {
        "name": "AcidHit",
        "components": [
            {"type": "DelayDestroy", "delay": 1.5},
            particles(material="Particle", duration=0.1, startLifetime=[0.3, 0.7], startSpeed=[1, 2.5],
                      startSize=[0.04, 0.08], startColor=[0.5, 0.95, 0.2, 0.9], gravityModifier=0.8,
                      bursts=[{"time": 0, "count": 10}], shape="Cone", shapeAngle=60, shapeRadius=0.02,
                      endSizeScale=0.6, maxParticles=12)]}
    out["fx_gravity_pulse"] = {
        "name": "GravityPulse",
        "components": [
            {"type": "DelayDestroy", "delay": 1.0},
            particles(duration=0.1, startLifetime=[0.15, 0.3], startSpeed=[0.5, 2], startSize=[0.1, 0.2],
                      startColor=[0.45, 0.9, 1.0, 1], bursts=[{"time": 0, "count": 8}], shape="Cone", shapeAngle=25,
                      shapeRadius=0.03, endSizeScale=2.0, maxParticles=10)]}
    for name in ("fx_sparks", "fx_flame_stream", "fx_acid_stream", "fx_acid_hit", "fx_gravity_pulse"):
        fx = out[name]
        sprays = [c for c in fx["components"] if c["type"] == "ParticleSystem"]
        fx["components"] = [c for c in fx["components"] if c["type"] != "ParticleSystem"]
        for child in fx.get("children", []):
            child["rotation"] = FORWARD
        fx["children"] = [forward("Spray", *sprays)] + fx.get("children", [])
    return out


# ---------------------------------------------------------------- projectiles

BULLET_IMPACTS = [
    {"tag": "Untagged", "impactFx": "fx_sparks"},
    {"tag": "item", "impactFx": "fx_metal_impact"},
    {"tag": "metal", "impactFx": "fx_metal_impact"},
    {"tag": "ragdoll", "impactFx": "fx_blood_impact_small_red"},
]


def projectile(name, tag, components, children, life_body):
    body = {"type": "RigidBody", "isKinematic": True, "collisionDetectionMode": "ContinuousDynamic",
            "interpolation": "Interpolate", "angularDrag": 0.05}
    body.update(life_body)
    return {"name": name, "tag": tag, "layer": "Ignore_raycast",
            "components": components[:-1] + [body] + components[-1:], "children": children}


def projectiles():
    out = {}
    out["projectile_bullet"] = projectile(
        "Bullet", "bullet",
        [{"type": "SphereCollider", "radius": 0.015},
         {"type": "SphereCollider", "radius": 0.04, "isTrigger": True, "enabled": False},
         {"type": "VoxelDestructAction", "damage_action": 20, "impact_power": 2},
         {"type": "ProjectileData", "hitImpactActions": BULLET_IMPACTS}],
        [cube("Tracer", [0, 0, -0.12], [0.014, 0.014, 0.26], [1.0, 0.86, 0.45, 1], "Unlit"),
         cube("Tip", [0, 0, 0], [0.02, 0.02, 0.03], [1.0, 0.95, 0.75, 1], "Unlit")],
        {"mass": 0.02, "useGravity": False})
    # Pellets: smaller, and a faint tracer.
    out["projectile_pellet"] = projectile(
        "Pellet", "bullet",
        [{"type": "SphereCollider", "radius": 0.012},
         {"type": "SphereCollider", "radius": 0.035, "isTrigger": True, "enabled": False},
         {"type": "VoxelDestructAction", "damage_action": 10, "impact_power": 1},
         {"type": "ProjectileData", "hitImpactActions": BULLET_IMPACTS}],
        [cube("Tracer", [0, 0, -0.06], [0.012, 0.012, 0.14], [1.0, 0.8, 0.4, 1], "Unlit")],
        {"mass": 0.01, "useGravity": True})
    out["projectile_flame"] = projectile(
        "Flame", "none_collision",
        [{"type": "SphereCollider", "radius": 0.12, "isTrigger": True, "enabled": False},
         {"type": "VoxelDestructAction", "damage_action": 2, "impact_power": 0},
         {"type": "ProjectileData", "damage_per_sec": 6, "hitImpactActions": [{"tag": "Untagged", "impactFx": "fx_smoke"}]}],
        [], {"mass": 0.01, "useGravity": False, "drag": 1.5})
    out["projectile_acid"] = projectile(
        "Acid", "none_collision",
        [{"type": "SphereCollider", "radius": 0.1, "isTrigger": True, "enabled": False},
         {"type": "VoxelDestructAction", "damage_action": 2, "impact_power": 0},
         {"type": "ProjectileData", "damage_per_sec": 5,
          "hitImpactActions": [{"tag": "Untagged", "impactFx": "fx_acid_hit"}]}],
        [], {"mass": 0.01, "useGravity": True, "drag": 0.5})
    out["projectile_arrow"] = projectile(
        "Arrow", "arrow",
        [{"type": "CapsuleCollider", "radius": 0.02, "height": 0.5, "direction": 2},
         {"type": "SphereCollider", "radius": 0.05, "isTrigger": True, "enabled": False, "center": [0, 0, 0.25]},
         {"type": "VoxelDestructAction", "damage_action": 25, "impact_power": 3},
         {"type": "ProjectileData", "bulletAngle": 3, "hitImpactActions": [{"tag": "Untagged", "impactFx": "fx_sparks"}]}],
        [{"name": "Model", "components": [
            {"type": "VoxelObject", "path": "models/projectile_arrow.vox", "objectScale": 0.025, "pivotType": "Center",
             "createCollider": False, "useLayerParent": True, "destructible": False, "material": "Voxel",
             "totalMass": 0.1}]}],
        {"mass": 0.12, "useGravity": True})
    out["projectile_ball"] = projectile(
        "Ball", "bullet",
        [{"type": "SphereCollider", "radius": 0.5,
          "material": {"bounciness": 0.85, "bounceCombine": "Maximum", "dynamicFriction": 0.2, "staticFriction": 0.2}},
         {"type": "SphereCollider", "radius": 0.55, "isTrigger": True, "enabled": False},
         {"type": "VoxelDestructAction", "damage_action": 4, "impact_power": 1},
         {"type": "ChangeBulletColor", "targetObject": {"ref": "Skin"}},
         {"type": "ProjectileData"}],
        [sphere_visual("Skin", [1, 1, 1], [1, 0.4, 0.7, 1])],
        {"mass": 0.15, "useGravity": True, "drag": 0.05})
    # The ball is drawn and collides at 0.2 m across before ChangeBulletColor's start scale.
    out["projectile_ball"]["scale"] = [0.2, 0.2, 0.2]
    out["projectile_gravity"] = {
        "name": "GravityShot", "tag": "bullet", "layer": "Ignore_raycast",
        "components": [
            {"type": "SphereCollider", "radius": 0.2, "isTrigger": True, "enabled": False},
            {"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 0.05,
             "collisionDetectionMode": "ContinuousDynamic"},
            {"type": "GravityGun", "lerpSpeed": 40, "effectBullet": {"ref": "Glow"}}],
        "children": [
            {"name": "Glow", "components": [
                {"type": "MeshFilter", "primitive": "Sphere"},
                {"type": "MeshRenderer", "material": {"shader": "Unlit", "colors": {"_Color": [0.45, 0.9, 1.0, 1]}}},
                particles(looping=True, duration=1, startLifetime=[0.1, 0.25], startSpeed=[0.2, 0.8],
                          startSize=[0.08, 0.16], startColor=[0.45, 0.9, 1.0, 1], rateOverTime=40, shape="Sphere",
                          shapeRadius=0.05, endSizeScale=0.2, maxParticles=20)],
             "scale": [0.12, 0.12, 0.12]}]}
    out["cartouche"] = {
        "name": "Cartouche", "tag": "none_collision", "layer": "Ignore_raycast",
        "components": [
            {"type": "SphereCollider", "radius": 0.012},
            {"type": "RigidBody", "mass": 0.01, "angularDrag": 0.2},
        ],
        "children": [cube("Shell", [0, 0, 0], [0.018, 0.018, 0.045], colour(6))]}
    out["cartouche_shell"] = {
        "name": "Shell", "tag": "none_collision", "layer": "Ignore_raycast",
        "components": [
            {"type": "SphereCollider", "radius": 0.02},
            {"type": "RigidBody", "mass": 0.02, "angularDrag": 0.2},
        ],
        "children": [cube("Hull", [0, 0, 0.01], [0.03, 0.03, 0.05], [0.75, 0.12, 0.1, 1]),
                     cube("Base", [0, 0, -0.025], [0.032, 0.032, 0.02], colour(6))]}
    return out


# ---------------------------------------------------------------- weapons

def P(**kw):
    return kw


WEAPONS = [
    # id, name, model, mass, gun fields, muzzle cell (x, z) at y 0, ejector cell (x, y, z) or None, extra
    ("pistol", "Pistol", "firearm_pistol.vox", 1.2,
     P(damage=10, hit_range=100, speed_drop_cartouche=0.012, time_delay=0.28, bullet_max=7, time_recharge=1.2,
       projectile_mass=0.02, speed_projectile=110, templateProjectile="projectile_bullet", templateCartouche="cartouche",
       templateParticleMuzzle="fx_muzzle_flash", projectiles_Type="Bullet", clipShoot="sounds/gunshot",
       projectile_life=2),
     (1, 7.5), (2, 5, 9)),
    ("rifle", "Rifle", "firearm_rifle.vox", 3.0,
     P(damage=7, hit_range=100, speed_drop_cartouche=0.012, time_delay=0.09, bullet_max=3, time_recharge=0.8,
       projectile_mass=0.02, speed_projectile=135, templateProjectile="projectile_bullet", templateCartouche="cartouche",
       templateParticleMuzzle="fx_muzzle_flash", projectiles_Type="Bullet", clipShoot="sounds/rifle_shot",
       projectile_life=2),
     (1, 7), (2, 16, 9)),
    ("shotgun", "Shotgun", "firearm_shotgun.vox", 3.2,
     P(damage=8, hit_range=12, speed_drop_cartouche=0.03, time_delay=0.7, bullet_max=1, time_recharge=1.4,
       projectile_mass=0.01, speed_projectile=38, number_bullet_spawn=6, templateProjectile="projectile_pellet",
       templateCartouche="cartouche_shell", templateParticleMuzzle="fx_muzzle_flash", projectiles_Type="Bullet",
       clipShoot="sounds/shotgun", projectile_life=1.2, max_projectiles=18),
     (1, 6.5), (2, 20, 8)),
    ("sniper", "Sniper rifle", "firearm_sniper.vox", 4.5,
     P(damage=40, hit_range=100, speed_drop_cartouche=0.015, time_delay=1.1, bullet_max=0, time_recharge=0.9,
       projectile_mass=0.03, speed_projectile=200, templateProjectile="projectile_bullet", templateCartouche="cartouche",
       templateParticleMuzzle="fx_muzzle_flash", projectiles_Type="Bullet", clipShoot="sounds/sniper_shot",
       projectile_life=2),
     (1, 7), (2, 24, 8)),
    ("flamethrower", "Flamethrower", "firearm_flamethrower.vox", 4.0,
     P(damage=2, hit_range=6, time_delay=0.07, bullet_max=40, time_recharge=0.6, projectile_mass=0.01,
       speed_projectile=9, templateProjectile="projectile_flame", templateParticleMuzzle="fx_flame_stream",
       projectiles_Type="Flame", clipShoot="sounds/flame_loop", projectile_life=0.9, max_projectiles=16),
     (2, 8), None),
    ("acid_sprayer", "Acid sprayer", "firearm_acid.vox", 4.0,
     P(damage=2, hit_range=6, time_delay=0.08, bullet_max=40, time_recharge=0.6, projectile_mass=0.01,
       speed_projectile=9, templateProjectile="projectile_acid", templateParticleMuzzle="fx_acid_stream",
       projectiles_Type="Acid", clipShoot="sounds/acid_spray", projectile_life=1.2, max_projectiles=16),
     (2, 8), None),
    ("bow", "Bow", "firearm_bow.vox", 0.8,
     P(damage=20, hit_range=30, time_delay=0.8, bullet_max=0, time_recharge=0.4, projectile_mass=0.12,
       speed_projectile=40, templateProjectile="projectile_arrow", projectiles_Type="Arrow", bulletHasAngle=True,
       clipShoot="sounds/bow", projectile_life=5, max_projectiles=10),
     (1, 15), None),
    ("bouncing_gun", "Bouncing gun", "firearm_bouncing.vox", 1.5,
     P(damage=4, hit_range=20, time_delay=0.35, bullet_max=5, time_recharge=1.0, projectile_mass=0.15,
       speed_projectile=20, templateProjectile="projectile_ball", templateParticleMuzzle="fx_smoke",
       projectiles_Type="Bound", clipShoot="sounds/bounce_shot", projectile_life=4, max_projectiles=8),
     (2, 6), None),
    ("gravity_gun", "Gravity gun", "firearm_gravity.vox", 2.5,
     P(damage=0, hit_range=20, time_delay=0.3, bullet_max=1000, time_recharge=0.5, projectile_mass=0.05,
       speed_projectile=24, templateProjectile="projectile_gravity", projectiles_Type="None",
       clipShoot="sounds/gravity_gun", projectile_life=1.5, max_projectiles=8),
     (3, 6), None),
    ("yondu", "Returning arrow", "firearm_yondu.vox", 1.2,
     P(damage=20, hit_range=30, time_delay=0.6, bullet_max=1000, time_recharge=0.5, projectile_mass=0.05,
       speed_projectile=20, projectiles_Type="Yondu_arrow", clipShoot="sounds/yondu_whistle"),
     (2, 7), None),
]
BOW_SIZE = (3, 8, 31)


def weapon_template(entry, models):
    wid, name, model, mass, fields, muzzle_cell, eject_cell, = entry
    size = BOW_SIZE if model == "firearm_bow.vox" else models[model][0]
    ext = extent(size)
    mx, mz = muzzle_cell
    muzzle = cell_world(size, mx, 0, mz)
    muzzle[2] = round(ext[2] / 2 + 0.08, 4)
    children = [
        {"name": "Model", "layer": "Item", "components": [
            {"type": "VoxelObject", "path": "models/" + model, "objectScale": VOXEL, "pivotType": "Center",
             "createCollider": False, "useLayerParent": True, "destructible": False, "material": "Voxel",
             "totalMass": mass}]},
        {"name": "Muzzle", "position": muzzle},
    ]
    gun = {"type": "ProjectilesAction", "muzzle": {"ref": "Muzzle"}, "forceMode": "Impulse"}
    if eject_cell:
        ex, ey, ez = eject_cell
        children.append({"name": "Ejector", "position": cell_world(size, ex + 1, ey, ez), "rotation": [-40, 90, 0]})
        gun["dropCartouche"] = {"ref": "Ejector"}
    if wid == "gravity_gun":
        gun["highlightMuzzle"] = {"ref": "Muzzle/Charge"}
        children[-1 if not eject_cell else -2]["children"] = [{
            "name": "Charge", "active": False, "scale": [0.05, 0.05, 0.05], "components": [
                {"type": "MeshFilter", "primitive": "Sphere"},
                {"type": "MeshRenderer", "material": {"shader": "Unlit", "colors": {"_Color": [0.45, 0.9, 1.0, 1]}}}]}]
    if wid == "yondu":
        rest = cell_world(size, 2, 3, 9)
        rest[2] = round(rest[2] - 0.0, 4)
        children.append({"name": "ArrowRest", "position": rest})
        children.append({
            "name": "Arrow", "tag": "arrow", "layer": "Ignore_raycast", "position": rest, "components": [
                {"type": "SphereCollider", "radius": 0.06, "isTrigger": True, "center": [0, 0, 0.12]},
                {"type": "VoxelDestructAction", "damage_action": 35, "impact_power": 3},
                {"type": "YonduProjectile", "originTras": {"ref": "ArrowRest"}, "speed": 20, "returnSpeed": 10,
                 "hitImpactActions": [{"tag": "Untagged", "impactFx": "fx_sparks"}]}],
            "children": [{"name": "Model", "components": [
                {"type": "VoxelObject", "path": "models/projectile_yondu_arrow.vox", "objectScale": VOXEL,
                 "pivotType": "Center", "createCollider": False, "useLayerParent": True, "destructible": False,
                 "material": "Voxel", "totalMass": 0.05}]}]})
        gun["projectileObject"] = {"ref": "Arrow"}
    gun.update(fields)
    # Where a doll's hand holds it: low at the back, the barrel running on from the fist.
    children.append({"name": "Grip", "position": [0, round(-ext[1] / 4, 4), round(-ext[2] / 4, 4)]})
    return {
        "name": name.replace(" ", ""), "tag": "item", "layer": "Item",
        "components": [
            {"type": "BoxCollider", "size": ext},
            {"type": "RigidBody", "mass": mass, "angularDrag": 0.5},
            {"type": "DraggerItem", "itemType": "Firearm", "posHandleEquip": {"ref": "Grip"}, "eulerHandle": [90, 0, 0]},
            gun],
        "children": children}


def preview_template(entry, models):
    wid, name, model, *_ = entry
    kids = []
    if model == "firearm_bow.vox":
        size = BOW_SIZE
        for i, (z0, z1, y) in enumerate([(0, 5, 4), (5, 11, 2), (11, 19, 0), (19, 25, 2), (25, 30, 4)]):
            kids.append(box_cube(size, (1, 1, y, y + 1, z0, z1), 4, "Limb%d" % i))
        kids.append(box_cube(size, (1, 1, 6, 6, 1, 29), 16, "String"))
    else:
        size, boxes = models[model]
        for i, (b, slot) in enumerate(boxes):
            kids.append(box_cube(size, b, slot, "Part%d" % i))
    return {"name": name.replace(" ", "") + "Preview", "layer": "Ignore_raycast",
            "components": [{"type": "ItemSlotDragDrop", "offsetY_drop": 0.3, "targetAlpha": 0.5,
                            "matTransparent": "VoxelPreview"}],
            "children": [{"name": "Figure", "children": kids}]}


def all_files():
    models = read_weapons()
    files = {}
    files.update(effects())
    files.update(projectiles())
    for entry in WEAPONS:
        files["firearm_" + entry[0]] = weapon_template(entry, models)
        files["firearm_" + entry[0] + "_ui"] = preview_template(entry, models)
    return files


def main():
    check = "--check" in sys.argv[1:]
    stale = 0
    for name, obj in all_files().items():
        path = TEMPLATES / (name + ".json")
        text = json.dumps(obj, indent=1) + "\n"
        if check:
            if not path.exists() or path.read_text() != text:
                print("out of date:", path)
                stale += 1
        else:
            path.write_text(text)
            print("wrote", path)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
