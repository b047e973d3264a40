/*
 * Advances registered dynamics controllers through fixed-length ODE steps from variable frame
 * times. RunOneFrame banks the frame time, creates missing bodies and then joints, pushes changes,
 * runs steps while a full step is banked, and hands the remainder to the controllers for
 * interpolation. In each step the hash space passes geom pairs to the Near callback, which puts
 * contact joints into the shared group and reports contacts to the controllers. The group is
 * emptied after the step, so a contact joint lasts for one step.
 */
#pragma once
// A small physics world for dynamics controllers: an ODE world, hash space and contact group, and
// the per-frame protocol the scene's dynamics manager runs around its fixed steps (body and joint
// creation, change pushing, step forces, collisions, the step, step read-back, interpolation).
// Shared by the tests and the benchmarks; header only.

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"

#include <ode/ode.h>

#include <algorithm>
#include <vector>

namespace Corvane { namespace EngineCore {

// Forwards to the controller's protocol methods and reads or writes its fields directly, so a
// setter here triggers none of the controller's own logic.
struct DYNControllerTestAccess
{
    using C = DYNController;
    static void ClearPending( C &c )                                { c.iPendingChanges = 0; }
    static void SetPending( C &c, uint32_t i )                      { c.iPendingChanges = i; }
    static void SetSkippedFrames( C &c, uint8_t i )                 { c.iSkippedFrames = i; }
    static bool CreateODEBody( C &c, dWorldID w, dSpaceID s )       { return c.CreateODEBody(w, s); }
    static bool CreateODEJoints( C &c, dWorldID w, dSpaceID s )     { return c.CreateODEJoints(w, s); }
    static void UpdateBeforeODE( C &c, float f )                    { c.UpdateBeforeODE(f); }
    static void StepBeforeODE( C &c, float f )                      { c.StepBeforeODE(f); }
    static void StepAfterODE( C &c, float f )                       { c.StepAfterODE(f); }
    static void UpdateAfterODE( C &c, float f )                     { c.UpdateAfterODE(f); }
    static void OnSkipODE( C &c )                                   { c.OnSkipODE(); }
    static const dMass *GetMassRecord( const C &c )                 { return c.pMass; }
    static Vector3 GetCenterOfMassOffset( const C &c )              { return c.vCenterOfMassOffset; }
    static Vector3 GetNextStepTranslation( const C &c )             { return c.vNextStepTranslation; }
    static Vector3 GetPreviousStepTranslation( const C &c )         { return c.vPreviousStepTranslation; }
    static void SetStepTranslations( C &c, const Vector3 &a, const Vector3 &b ) { c.vPreviousStepTranslation = a; c.vNextStepTranslation = b; }
    static void SetStepRotations( C &c, const Quaternion &a, const Quaternion &b ) { c.qPreviousStepRotation = a; c.qNextStepRotation = b; }
    static Quaternion GetCurrentRotation( const C &c )              { return c.qCurrentRotation; }
    static Vector3 GetCurrentTranslation( const C &c )              { return c.vCurrentTranslation; }
    static void AddStepContact( C &c, const C::Contact &o )         { c.aStepContacts.Add(o); c.fLastCollisionTime = 0.0f; }
    // Appends to the last-collision list, not the step list that AddStepContact fills. With n = 3
    // the contacts lie at x = 0, 1 and 2, all with upward normals.
    static void AddContacts( C &c, uint32_t n )
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            C::Contact o;
            o.vPosition = Vector3(float(i), 0.0f, 0.0f);
            o.vNormal = Vector3(0.0f, 1.0f, 0.0f);
            c.aLastCollisionContacts.Add(o);
        }
        c.fLastCollisionTime = 0.5f;
    }
};

// The contact rules of the scene: at most 16 contacts a pair, friction the smaller, bounce the
// larger, bounce velocity the smaller threshold, softness the larger; bodies attached only when
// their dynamics is on; pairs whose controllers are all idle skipped.
struct DYNContactRules
{
    dWorldID pWorld = nullptr;
    dJointGroupID pGroup = nullptr;
    bool bRecordContacts = true;

    // Null for a geom without a body, which is how static geometry shows up. The cast is
    // unchecked, so body data in this world must be a DYNController or null.
    static DYNController *ControllerOf( dGeomID g )
    {
        dBodyID b = dGeomGetBody(g);
        return b ? static_cast<DYNController *>(dBodyGetData(b)) : nullptr;
    }

    static void Near( void *pData, dGeomID g1, dGeomID g2 )
    {
        DYNContactRules &r = *static_cast<DYNContactRules *>(pData);
        DYNController *c1 = ControllerOf(g1), *c2 = ControllerOf(g2);
        if (c1 == nullptr && c2 == nullptr) return;
        if (c1 && c1 == c2) return;
        // A missing controller counts as idle, so an idle body resting on static geometry gets no
        // contacts; one awake side is enough to keep the pair.
        if ((c1 == nullptr || c1->IsIdle()) && (c2 == nullptr || c2->IsIdle())) return;
        dContact a[16];
        // The stride of a whole dContact makes ODE write each result into the geom member of the
        // next array element.
        const int n = dCollide(g1, g2, 16, &a[0].geom, sizeof(dContact));
        if (n <= 0) return;
        // At least one controller exists here. Against static geometry p and q are the same
        // controller, so each min and max yields its own value: friction 0.5 stays 0.5.
        const DYNController *p = c1 ? c1 : c2, *q = c2 ? c2 : c1;
        dSurfaceParameters s = { };
        s.mode = dContactApprox1 | dContactSoftCFM | dContactBounce;
        s.mu = std::min(p->GetFriction(), q->GetFriction());
        s.bounce = std::max(p->GetBounce(), q->GetBounce());
        s.bounce_vel = std::min(p->GetBounceThreshold(), q->GetBounceThreshold());
        s.soft_cfm = std::max(p->GetSoftness(), q->GetSoftness());
        // A null body stands for the static world, so a controller without dynamics can push
        // others but isn't pushed. If both are null the joint moves nothing, yet the contacts are
        // still recorded.
        dBodyID b1 = c1 && c1->UseDynamics() ? dGeomGetBody(g1) : nullptr;
        dBodyID b2 = c2 && c2->UseDynamics() ? dGeomGetBody(g2) : nullptr;
        for (int i = 0; i < n; ++i)
        {
            // The surface must be filled in first, because ODE copies the contact when it creates
            // the joint.
            a[i].surface = s;
            dJointID j = dJointCreateContact(r.pWorld, r.pGroup, &a[i]);
            dJointAttach(j, b1, b2);
            if (!r.bRecordContacts) continue;
            const dContactGeom &g = a[i].geom;
            DYNController::Contact o;
            o.vPosition = Vector3(float(g.pos[0]), float(g.pos[1]), float(g.pos[2]));
            o.vNormal = Vector3(float(g.normal[0]), float(g.normal[1]), float(g.normal[2]));
            if (c1)
            {
                o.pOtherObject = static_cast<Object *>(dGeomGetData(g2));
                DYNControllerTestAccess::AddStepContact(*c1, o);
            }
            if (c2)
            {
                // ODE's normal points towards the first geom, so it is flipped for the second.
                // This must follow the first controller's turn, since both share the same record.
                o.vNormal = -o.vNormal;
                o.pOtherObject = static_cast<Object *>(dGeomGetData(g1));
                DYNControllerTestAccess::AddStepContact(*c2, o);
            }
        }
    }
};

class DYNWorldDriver
{
public:
    using Access = DYNControllerTestAccess;

    // ODE must already be initialised. The step must be above zero, or the loop in RunOneFrame
    // would never end.
    explicit DYNWorldDriver( float fStep = 1.0f / 60.0f ) : fStep(fStep)
    {
        pWorld = dWorldCreate();
        pSpace = dHashSpaceCreate(nullptr);
        pGroup = dJointGroupCreate(0);
        dWorldSetGravity(pWorld, 0, -9.81, 0);
        oRules.pWorld = pWorld;
        oRules.pGroup = pGroup;
    }
    ~DYNWorldDriver( )
    {
        // Controllers must have gone (or dropped their bodies) before the world goes
        dJointGroupDestroy(pGroup);
        // This also destroys geoms still in the space, as the next call does bodies still in the
        // world, leaving any handles to them dangling.
        dSpaceDestroy(pSpace);
        dWorldDestroy(pWorld);
    }
    DYNWorldDriver( const DYNWorldDriver & ) = delete;
    DYNWorldDriver &operator=( const DYNWorldDriver & ) = delete;

    // The pointer is borrowed and duplicates aren't filtered: a controller added twice is stepped
    // twice per step. Remove drops every occurrence.
    void Add( DYNController *p )                                    { apControllers.push_back(p); }
    void Remove( DYNController *p )                                 { apControllers.erase(std::remove(apControllers.begin(), apControllers.end(), p), apControllers.end()); }

    // One frame: true when it ran at least one step
    bool RunOneFrame( float fFrameTime )
    {
        apActive.clear();
        for (DYNController *p : apControllers)
            if (p->UseDynamics() || p->UseCollisions() || p->GetPendingChanges()) apActive.push_back(p);
        // Banked time is dropped so that a controller waking later doesn't inherit part of a step.
        if (apActive.empty()) { fAccumulator = 0.0f; return false; }
        // The cap limits a long stall to about 60 steps at the default rate; zero or negative
        // times still add a sliver.
        fAccumulator += std::clamp(fFrameTime, 1e-5f, 1.0f);
        if (fAccumulator < fStep)
        {
            // At the default step, frames of 1/120 s alternate between skipping and running one
            // step.
            for (DYNController *p : apActive) Access::OnSkipODE(*p);
            return false;
        }
        for (DYNController *p : apActive) if (p->HasNewlyCreatedBody()) Access::CreateODEBody(*p, pWorld, pSpace);
        // A second pass, because a joint can only attach to bodies that already exist.
        for (DYNController *p : apActive) if (p->HasNewlyCreatedJoint()) Access::CreateODEJoints(*p, pWorld, pSpace);
        for (DYNController *p : apActive) Access::UpdateBeforeODE(*p, fFrameTime);
        while (fAccumulator >= fStep)
        {
            // Repeated for every step because ODE clears accumulated forces after each one.
            // Collision must then come before the solver, which needs the contact joints.
            for (DYNController *p : apActive) Access::StepBeforeODE(*p, fStep);
            dSpaceCollide(pSpace, &oRules, &DYNContactRules::Near);
            dWorldQuickStep(pWorld, fStep);
            dJointGroupEmpty(pGroup);
            for (DYNController *p : apActive) Access::StepAfterODE(*p, fStep);
            fAccumulator -= fStep;
        }
        // The fraction is below 1: a 0.025 s frame runs one 1/60 s step and leaves about 0.0083 s,
        // giving 0.5.
        for (DYNController *p : apActive) Access::UpdateAfterODE(*p, fAccumulator / fStep);
        return true;
    }

    dWorldID        pWorld = nullptr;
    dSpaceID        pSpace = nullptr;
    dJointGroupID   pGroup = nullptr;
    float           fStep;
    float           fAccumulator = 0.0f;
    DYNContactRules oRules;
    std::vector<DYNController *> apControllers, apActive;
};

}} // namespace Corvane::EngineCore
